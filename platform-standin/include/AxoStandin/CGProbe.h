// Test-side view into Quartz contexts: how many times each kind of call was
// made on a context, its graphics-state depth, its current fill and stroke
// colours, alpha, line width and antialiasing, and what the last stroke was
// painted with; and a context over a window's backing store. Not part of the
// platform's API.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

enum AxoCGCall : int32_t {
  kAxoCGCallSetFillColor = 0,  // every form of setting the fill colour
  kAxoCGCallSetStrokeColor,
  kAxoCGCallSetLineWidth,
  kAxoCGCallSetShouldAntialias,
  kAxoCGCallSetAlpha,
  kAxoCGCallSaveGState,
  kAxoCGCallRestoreGState,
  kAxoCGCallSynchronize,  // CGContextSynchronize and CGContextFlush
  kAxoCGCallStroke,       // each stroke painted (paths, segments, rectangles)
  kAxoCGCallFill,         // each fill painted
  kAxoCGCallDrawImage,
  kAxoCGCallDrawGradient,
  kAxoCGCallClearRect,
  kAxoCGCallDrawText,     // each Core Text line drawn
  kAxoCGCallCount
};

// What the last stroke was painted with (line width and dashes in user
// space at the time of the stroke).
struct AxoCGStrokeRecord {
  CGFloat lineWidth;
  CGLineCap cap;
  CGLineJoin join;
  size_t dashCount;
  CGFloat dashes[8];  // the first eight lengths
  CGFloat dashPhase;
  CGAffineTransform ctm;
};

CG_EXTERN_C_BEGIN

CG_EXTERN unsigned long AxoCGContextGetCallCount(CGContextRef context, AxoCGCall call);
CG_EXTERN void AxoCGContextResetCallCounts(CGContextRef context);
// Saves minus restores since creation.
CG_EXTERN size_t AxoCGContextGetGStateDepth(CGContextRef context);
CG_EXTERN bool AxoCGContextGetShouldAntialias(CGContextRef context);
CG_EXTERN CGFloat AxoCGContextGetAlpha(CGContextRef context);
CG_EXTERN CGFloat AxoCGContextGetLineWidth(CGContextRef context);
// R, G, B, A.
CG_EXTERN void AxoCGContextGetFillColor(CGContextRef context, CGFloat components[4]);
CG_EXTERN void AxoCGContextGetStrokeColor(CGContextRef context, CGFloat components[4]);
// False before the first stroke.
CG_EXTERN bool AxoCGContextGetLastStroke(CGContextRef context, AxoCGStrokeRecord* record);

// A context for a window's backing store: memory in cairo's native
// premultiplied ARGB word (B, G, R, A bytes on this machine), y-up like every
// context. Not a bitmap context: the CGBitmapContext queries answer 0.
CG_EXTERN CGContextRef AxoCGWindowContextCreate(void* data, size_t width, size_t height, size_t bytesPerRow);

CG_EXTERN_C_END
