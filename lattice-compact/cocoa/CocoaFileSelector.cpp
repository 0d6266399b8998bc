// Contents
//   the selector: construction, a run (sheet or modal), cancel, results
//   Lattice_FileSelector_Delegate: its methods and its class
#include "lattice-compact/cocoa/CocoaFileSelector.h"

#include "lattice-compact/CFrame.h"
#include "lattice-compact/cocoa/CocoaClasses.h"

#include "common/objc/Cocoa.h"

#include <CoreServices/CoreServices.h>

namespace Lattice {

using axo::objc::send;
using axo::objc::sendSuper;

namespace {

// Every selector this file sends, interned once.
struct Selectors
{
    SEL alloc = axo::objc::sel("alloc");
    SEL init = axo::objc::sel("init");
    SEL retain = axo::objc::sel("retain");
    SEL release = axo::objc::sel("release");
    SEL autorelease = axo::objc::sel("autorelease");
    SEL dealloc = axo::objc::sel("dealloc");
    SEL window = axo::objc::sel("window");
    SEL array = axo::objc::sel("array");
    SEL addObject = axo::objc::sel("addObject:");
    SEL count = axo::objc::sel("count");
    SEL objectAtIndex = axo::objc::sel("objectAtIndex:");
    SEL stringWithUTF8String = axo::objc::sel("stringWithUTF8String:");
    SEL utf8String = axo::objc::sel("UTF8String");
    SEL openPanel = axo::objc::sel("openPanel");
    SEL savePanel = axo::objc::sel("savePanel");
    SEL setTitle = axo::objc::sel("setTitle:");
    SEL setAllowsMultipleSelection = axo::objc::sel("setAllowsMultipleSelection:");
    SEL setCanChooseDirectories = axo::objc::sel("setCanChooseDirectories:");
    SEL setAllowedFileTypes = axo::objc::sel("setAllowedFileTypes:");
    SEL beginOpenSheet =
        axo::objc::sel("beginSheetForDirectory:file:types:modalForWindow:modalDelegate:didEndSelector:contextInfo:");
    SEL beginSaveSheet =
        axo::objc::sel("beginSheetForDirectory:file:modalForWindow:modalDelegate:didEndSelector:contextInfo:");
    SEL runOpenModal = axo::objc::sel("runModalForDirectory:file:types:");
    SEL runSaveModal = axo::objc::sel("runModalForDirectory:file:");
    SEL cancel = axo::objc::sel("cancel:");
    SEL url = axo::objc::sel("URL");
    SEL urls = axo::objc::sel("URLs");
    SEL path = axo::objc::sel("path");
    SEL initWithFileSelector = axo::objc::sel("initWithFileSelector:");
    SEL openPanelDidEnd = axo::objc::sel("openPanelDidEnd:returnCode:contextInfo:");
};

const Selectors& sels()
{
    // Built on the first call; C++ guarantees that concurrent first callers see a single
    // construction.
    static const Selectors selectors;
    return selectors;
}

// The delegate class's instance variable holding its CocoaFileSelector; delegateInit stores it
// with a retain and delegateDealloc releases it.
constexpr const char* kSelectorIvar = "_fileSelector";

// Autoreleased; nil for null text or text that is not UTF-8.
id stringOf(const char* text)
{
    if (!text)
        return nil;
    return send<id>(objc_getClass("NSString"), sels().stringWithUTF8String, text);
}

// The type identifier of one tag, or NULL. Create rule.
CFStringRef identifierFor(CFStringRef tagClass, const char* tag)
{
    if (!tag)
        return nullptr;
    CFStringRef const text = CFStringCreateWithCString(nullptr, tag, kCFStringEncodingUTF8);
    if (!text)
        return nullptr;
    CFStringRef const identifier = UTTypeCreatePreferredIdentifierForTag(tagClass, text, nullptr);
    // The tag text is released as soon as the lookup is done; only the identifier goes back to the
    // caller, under the create rule.
    CFRelease(text);
    return identifier;
}

// The first of MIME type, Mac type and extension that names a type. Create rule.
CFStringRef identifierFor(const CFileExtension& extension)
{
    if (CFStringRef const byMime = identifierFor(kUTTagClassMIMEType, extension.getMimeType()))
        return byMime;
    if (CFStringRef const osType = UTCreateStringForOSType(extension.getMacType())) {
        CFStringRef const byMacType = UTTypeCreatePreferredIdentifierForTag(kUTTagClassOSType, osType, nullptr);
        CFRelease(osType);
        if (byMacType)
            return byMacType;
    }
    return identifierFor(kUTTagClassFilenameExtension, extension.getExtension());
}

// Autoreleased; nil for an empty list, which allows every type.
id allowedTypes(const std::list<CFileExtension>& extensions)
{
    if (extensions.empty())
        return nil;
    const id types = send<id>(objc_getClass("NSMutableArray"), sels().array);
    for (const CFileExtension& extension : extensions) {
        if (CFStringRef const identifier = identifierFor(extension)) {
            // The array retains the identifier, so the create-rule reference can be dropped at
            // once. Extensions that name no type are left out, so a nonempty list can still give
            // an empty array.
            send<void>(types, sels().addObject, identifier);  // toll-free bridged
            CFRelease(identifier);
        }
    }
    return types;
}

const char* pathOf(id url)
{
    // A nil url gives a nil path and so a null text, because a message to nil answers zero;
    // callers skip null.
    return send<const char*>(send<id>(url, sels().path), sels().utf8String);
}

} // namespace

// ---------------------------------------------------------------------------
// The selector
// ---------------------------------------------------------------------------
CocoaFileSelector* createFileSelector(CFrame* frame, int32_t style)
{
    return new CocoaFileSelector(frame, style);
}

CocoaFileSelector::CocoaFileSelector(CFrame* frame, int32_t style) : CNewFileSelector(frame), style(style) {}

CocoaFileSelector::~CocoaFileSelector()
{
    if (delegate)
        delegate->release();
    send<void>(panel, sels().release);
}

bool CocoaFileSelector::runModalInternal()
{
    // With no delegate there is no sheet: the panel runs modally, and the results are collected
    // before this returns.
    return runInternal(nullptr);
}

void CocoaFileSelector::cancelInternal()
{
    send<void>(panel, sels().cancel, nil);
}

bool CocoaFileSelector::runInternal(CBaseObject* newDelegate)
{
    // A delegate that gives up its reference while told must not end the run.
    retain();
    id sheetWindow = nil;
    if (newDelegate) {
        // A sheet is used only when a delegate is given and the frame has both a system window and
        // a native view. Otherwise the run is modal, even when a delegate is given.
        if (frame && frame->getSystemWindow() && frame->getNativeView())
            sheetWindow = send<id>(static_cast<id>(frame->getSystemWindow()), sels().window);
        // The new delegate is retained before the old one is released, so passing the same
        // delegate again never drops its count to zero.
        newDelegate->retain();
        if (delegate)
            delegate->release();
        delegate = newDelegate;
    }
    const id types = allowedTypes(extensions);

    const bool saving = style == kSelectSaveFile;
    const id newPanel = send<id>(objc_getClass(saving ? "NSSavePanel" : "NSOpenPanel"),
                                 saving ? sels().savePanel : sels().openPanel);
    // With no panel the run still answers true after balancing the retain above; no results are
    // added and no end notice is sent.
    if (!newPanel) {
        release();
        return true;
    }
    // The new panel is retained before the previous one is released, so getting the same object
    // back keeps it alive.
    send<void>(newPanel, sels().retain);
    send<void>(panel, sels().release);
    panel = newPanel;
    // Each style gets only one option: multiple selection for kSelectFile, directories for
    // kSelectDirectory, and the allowed types for any other style when there are types.
    if (style == kSelectFile)
        send<void>(panel, sels().setAllowsMultipleSelection, BOOL(allowMultipleSelection));
    else if (style == kSelectDirectory)
        send<void>(panel, sels().setCanChooseDirectories, BOOL(YES));
    else if (types)
        send<void>(panel, sels().setAllowedFileTypes, types);
    if (title)
        send<void>(panel, sels().setTitle, stringOf(title));

    const id directory = stringOf(initialDirectory);
    if (sheetWindow) {
        // The delegate object holds this selector until the sheet ends.
        const id sheetDelegate =
            send<id>(send<id>(gFileSelectorDelegateClass, sels().alloc), sels().initWithFileSelector, this);
        if (saving)
            send<void>(panel, sels().beginSaveSheet, directory, stringOf(defaultSaveName), sheetWindow,
                       sheetDelegate, sels().openPanelDidEnd, static_cast<void*>(nullptr));
        else
            send<void>(panel, sels().beginOpenSheet, directory, nil, types, sheetWindow, sheetDelegate,
                       sels().openPanelDidEnd, static_cast<void*>(nullptr));
        // A sheet returns at once; results arrive later through panelDidEnd, and the delegate
        // object's retain keeps the selector alive until then.
        release();
        return true;
    }
    const NSInteger answer = saving ? send<NSInteger>(panel, sels().runSaveModal, directory, stringOf(defaultSaveName))
                                    : send<NSInteger>(panel, sels().runOpenModal, directory, nil, types);
    collectResults(panel, answer);
    release();
    return true;
}

void CocoaFileSelector::collectResults(id resultPanel, long returnCode)
{
    // Any answer other than OK adds no results but still sends the end notice.
    if (returnCode == NSOKButton) {
        if (style == kSelectSaveFile) {
            if (const char* path = pathOf(send<id>(resultPanel, sels().url)))
                addResult(path);
        } else {
            const id list = send<id>(resultPanel, sels().urls);
            const NSUInteger count = send<NSUInteger>(list, sels().count);
            for (NSUInteger i = 0; i < count; ++i) {
                if (const char* path = pathOf(send<id>(list, sels().objectAtIndex, i)))
                    addResult(path);
            }
        }
    }
    // The notice is sent after every result has been added, so the delegate sees the complete
    // list.
    if (delegate)
        delegate->notify(this, kMsgFileSelectorSelectEnd);
}

// ---------------------------------------------------------------------------
// Lattice_FileSelector_Delegate
// ---------------------------------------------------------------------------
namespace {

CocoaFileSelector* selectorOf(id self)
{
    return static_cast<CocoaFileSelector*>(getInstanceVariable(self, kSelectorIvar));
}

id delegateInit(id self, SEL, CocoaFileSelector* selector)
{
    self = sendSuper<id>(gFileSelectorDelegateClass, self, sels().init);
    if (!self)
        return nil;
    // This retain keeps the selector alive after runInternal releases its own reference; a null
    // selector is stored as null.
    if (selector)
        selector->retain();
    setInstanceVariable(self, kSelectorIvar, selector);
    return self;
}

void delegateDealloc(id self, SEL selector)
{
    if (CocoaFileSelector* const fileSelector = selectorOf(self)) {
        // The variable is cleared before the release, so the object holds no pointer to a selector
        // that the release may free.
        setInstanceVariable(self, kSelectorIvar, nullptr);
        fileSelector->release();
    }
    sendSuper<void>(gFileSelectorDelegateClass, self, selector);
}

void panelDidEnd(id self, SEL, id panel, int returnCode, void*)
{
    if (CocoaFileSelector* const fileSelector = selectorOf(self))
        fileSelector->collectResults(panel, returnCode);
    // Balances the alloc in runInternal; the object, and with it the selector's retain, goes when
    // the pool drains.
    send<void>(self, sels().autorelease);
}

} // namespace

void registerFileSelectorDelegateClass()
{
    if (gFileSelectorDelegateClass)
        return;
    const Class cls = makeUniqueClass("Lattice_FileSelector_Delegate", objc_getClass("NSObject"));
    if (!cls)
        return;
    addClassMethod(cls, sels().initWithFileSelector, delegateInit, "@@:@:^:");
    addClassMethod(cls, sels().dealloc, delegateDealloc, "v@:@:");
    addClassMethod(cls, sels().openPanelDidEnd, panelDidEnd, "v@:@:I:@:");
    // Instance variables have to be added before objc_registerClassPair, because the runtime
    // accepts none on a registered class.
    addPointerIvar(cls, kSelectorIvar);
    objc_registerClassPair(cls);
    // The handle is set only after registration, so a failed allocation leaves it Nil and a later
    // call tries again.
    gFileSelectorDelegateClass = cls;
}

} // namespace Lattice
