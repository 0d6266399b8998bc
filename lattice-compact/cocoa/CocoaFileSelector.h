// The file selector on Cocoa: an NSOpenPanel or NSSavePanel, as a sheet on
// the frame's host window when the run has a delegate and the frame is shown,
// else modal. A sheet finishes through a Lattice_FileSelector_Delegate.
#pragma once

#include "lattice-compact/CFileSelector.h"

#include <objc/runtime.h>

namespace Lattice {

class CocoaFileSelector : public CNewFileSelector
{
public:
    enum Style : int32_t { kSelectFile = 0, kSelectSaveFile = 1, kSelectDirectory = 2 };

    CocoaFileSelector(CFrame* frame, int32_t style);
    ~CocoaFileSelector() override;

    bool runInternal(CBaseObject* delegate) override;
    void cancelInternal() override;
    bool runModalInternal() override;

    // A run's end: with return code 1 (OK) the panel's paths are added to
    // the results; then the delegate, when set, is told either way.
    void collectResults(id panel, long returnCode);

    int32_t getStyle() const { return style; }
    CBaseObject* getDelegate() const { return delegate; }

private:
    int32_t style;
    CBaseObject* delegate = nullptr;  // retained
    id panel = nil;                   // the last panel shown, retained
};

// A new selector (one reference) for the frame, in a style of CocoaFileSelector.
CocoaFileSelector* createFileSelector(CFrame* frame, int32_t style);

// Builds and registers Lattice_FileSelector_Delegate into
// gFileSelectorDelegateClass.
void registerFileSelectorDelegateClass();

} // namespace Lattice
