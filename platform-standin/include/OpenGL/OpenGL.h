// CGL contexts, for their lock only: no rendering happens behind them.
#pragma once

typedef struct AxoCGLContext* CGLContextObj;
typedef struct AxoCGLPixelFormat* CGLPixelFormatObj;

enum CGLError {
  kCGLNoError = 0,
  kCGLBadContext = 10006,
  kCGLBadState = 10007,
};

extern "C" {

// The pixel format and the shared context are ignored. Count 1.
CGLError CGLCreateContext(CGLPixelFormatObj pixelFormat, CGLContextObj share, CGLContextObj* context);
CGLContextObj CGLRetainContext(CGLContextObj context);
void CGLReleaseContext(CGLContextObj context);

// A recursive lock per context: the thread that holds it may lock again and
// must unlock as often. A NULL context is answered with kCGLBadContext; an
// unlock by a thread that holds no lock with kCGLBadState.
CGLError CGLLockContext(CGLContextObj context);
CGLError CGLUnlockContext(CGLContextObj context);

}  // extern "C"
