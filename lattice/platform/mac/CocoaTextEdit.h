// The native field of a CTextEdit while it is edited: an NSTextField of the
// run-time class Lattice_NSTextField, in a plain container view inside the
// frame view, so typing, selection, input methods and the clipboard are
// AppKit's. Return, tab, back-tab and escape, the end of editing and every
// change of the text go back through the control's callback.
#pragma once

#include "common/objc/Cocoa.h"
#include "lattice/core/IPlatformFrame.h"

#include <string>

namespace Lattice {

class CocoaTextEdit : public IPlatformTextEdit
{
public:
    // Makes the field over the frame's native view, placed, styled and
    // focused from the callback's answers; getTextField() is nil when the
    // field could not be made.
    CocoaTextEdit(id parentView, IPlatformTextEditCallback* callback);
    // Removes the field and its container and gives the keyboard focus back
    // to the frame view. The field itself goes with the current autorelease
    // pool: this may run inside one of its own delegate calls.
    ~CocoaTextEdit() override;

    // The field's text, valid until the next call or the edit's end.
    UTF8StringPtr getText() override;
    // Text that is not UTF-8 shows as an empty field.
    bool setText(UTF8StringPtr text) override;
    // The field follows the callback's visible rectangle.
    bool updateSize() override;

    IPlatformTextEditCallback* getCallback() const { return callback; }
    id getParentView() const { return parentView; }
    id getTextField() const { return textField; }

private:
    IPlatformTextEditCallback* callback;   // the control; not retained
    id textField = nil;                    // Lattice_NSTextField, owned
    id parentView;                         // the frame's NSView; not retained
    std::string text;                      // what getText last answered
};

// Builds and registers the text-field class ("Lattice_NSTextField") once.
void buildNSTextFieldClass();

// The frame view's createPlatformTextEdit: a new edit (count 1) over the
// view, or null when the class or the field cannot be made.
IPlatformTextEdit* createCocoaTextEdit(id parentView, IPlatformTextEditCallback* callback);

} // namespace Lattice
