/*
 * Builds a plain view and six kinds of container from a UI description's attributes, and turns
 * their current state back into attribute text. Each creator registers a class name, a parent
 * class name and a typed attribute table. It makes a default-sized instance in create. Its apply
 * sets only the attributes present in the description and leaves the rest of the view as it was.
 * Its getAttributeValue answers only its own attribute names and returns false for any other. The
 * two registration functions hand function-local static creators to UIViewFactory.
 */
#include "lattice/uidescription/creators/ViewAndContainerCreators.h"

#include "lattice/core/CBitmap.h"
#include "lattice/core/CRowColumnView.h"
#include "lattice/core/CScrollView.h"
#include "lattice/core/CScrollbar.h"
#include "lattice/core/CShadowViewContainer.h"
#include "lattice/core/CSplitView.h"
#include "lattice/core/CView.h"
#include "lattice/uidescription/IUIDescription.h"
#include "lattice/uidescription/UIDescription.h"
#include "lattice/uidescription/UIViewSwitchContainer.h"

#include <iterator>

namespace Lattice {
namespace UIViewCreator {

// ===========================================================================
// "CView"
// ===========================================================================
namespace {
// Links a word in the "autosize" text to the CView autosize flag it stands for, so one table
// drives both reading and writing.
struct AutosizeWord
{
    const char* word;
    int32 bit;
};
// Read in any order anywhere in the text; written in this order.
constexpr AutosizeWord kAutosizeWords[] = {
    {"left", CView::kAutosizeLeft},  {"right", CView::kAutosizeRight}, {"top", CView::kAutosizeTop},
    {"bottom", CView::kAutosizeBottom}, {"row", CView::kAutosizeRow},   {"column", CView::kAutosizeColumn},
};

// Sets the view size and the mouse area to the same rectangle, so the area that takes clicks
// follows every move or resize made from the description.
void placeView(CView* view, const CRect& rect)
{
    view->setViewSize(rect, false);
    view->setMouseArea(rect);
}
} // namespace

CViewCreator::CViewCreator()
: CreatorBase("CView", nullptr,
              {{"origin", kPointType},
               {"size", kPointType},
               {"transparent", kBooleanType},
               {"mouse-enabled", kBooleanType},
               {"bitmap", kBitmapType},
               {"autosize", kStringType},
               {"tooltip", kStringType},
               {"custom-view-name", kStringType},
               {"sub-controller", kStringType}})
{
}

CView* CViewCreator::create(const UIAttributes&, IUIDescription*) const
{
    // Starts with an empty rectangle because "origin" and "size" from apply give the view its real
    // bounds.
    return new CView(CRect(0, 0, 0, 0));
}

bool CViewCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CPoint origin;
    CPoint size;
    // Every attribute is read before any is applied, and each later step runs only when its key
    // was found, so a missing key keeps the view's current value.
    const bool hasOrigin = readPoint(attributes, "origin", origin);
    const bool hasSize = readPoint(attributes, "size", size);
    bool bitmapPresent = false;
    // bitmapPresent tells whether the key exists, apart from the returned pointer, so the
    // background bitmap is set whenever the key exists, even to a null result.
    CBitmap* const bitmap = readBitmap(attributes, "bitmap", description, bitmapPresent);
    bool transparent = false;
    const bool hasTransparent = readBoolean(attributes, "transparent", transparent);
    bool mouseEnabled = false;
    const bool hasMouseEnabled = readBoolean(attributes, "mouse-enabled", mouseEnabled);
    const std::string* const autosize = attributes.getAttributeValue("autosize");
    const std::string* const tooltip = attributes.getAttributeValue("tooltip");
    const std::string* const customViewName = attributes.getAttributeValue("custom-view-name");
    const std::string* const subController = attributes.getAttributeValue("sub-controller");

    // Moves the rectangle and keeps its size; e.g. a view at (10,10,60,40) with origin (0,5) is
    // offset by (-10,-5) to (0,5,50,35).
    if (hasOrigin) {
        CRect rect = view->viewSize();
        rect.offset(origin.x - rect.left, origin.y - rect.top);
        placeView(view, rect);
    }
    // Runs after the origin step so it keeps the new top-left corner; e.g. size (30,20) on
    // (0,5,50,35) gives (0,5,30,25).
    if (hasSize) {
        const CRect& current = view->viewSize();
        placeView(view, CRect(current.left, current.top, current.left + size.x, current.top + size.y));
    }
    if (bitmapPresent)
        view->setBackgroundBitmap(bitmap);
    if (hasTransparent)
        view->setTransparent(transparent);
    if (hasMouseEnabled)
        view->setMouseEnabled(mouseEnabled);
    // Each table word is searched for as a substring, so order and separators don't matter: "top
    // left" gives kAutosizeLeft|kAutosizeTop. The result replaces all existing flags, so an empty
    // or unmatched text clears them to kAutosizeNone.
    if (autosize) {
        int32 flags = CView::kAutosizeNone;
        for (const AutosizeWord& entry : kAutosizeWords)
            if (autosize->find(entry.word) != std::string::npos)
                flags |= entry.bit;
        view->setAutosizeFlags(flags);
    }
    if (tooltip) {
        // An empty tooltip removes the stored attribute instead of storing empty text, so no blank
        // tooltip is kept on the view.
        if (tooltip->empty())
            view->removeAttribute(kCViewTooltipAttribute);
        else
            storeTextAttribute(view, kCViewTooltipAttribute, *tooltip);
    }
    // Unlike the tooltip, these two are stored even when their text is empty.
    if (customViewName)
        storeTextAttribute(view, kCViewCustomViewAttribute, *customViewName);
    if (subController)
        storeTextAttribute(view, kCViewSubControllerAttribute, *subController);
    return true;
}

bool CViewCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                     IUIDescription* description) const
{
    // A null view yields false for every name, before any member is touched.
    if (!view)
        return false;
    const CRect& rect = view->viewSize();
    if (name == "origin") {
        // "origin" is written from the top-left corner and "size" from the width and height, the
        // same split that apply reads back.
        pointToString(rect.topLeft(), value);
        return true;
    }
    if (name == "size") {
        pointToString(CPoint(rect.getWidth(), rect.getHeight()), value);
        return true;
    }
    if (name == "transparent") {
        value = booleanToString(view->isTransparent());
        return true;
    }
    if (name == "mouse-enabled") {
        value = booleanToString(view->isMouseEnabled());
        return true;
    }
    if (name == "bitmap") {
        // An empty value means there is no bitmap or bitmapToString could not write one; the
        // attribute is still reported as found.
        if (!bitmapToString(view->backgroundBitmap(), value, description))
            value.clear();
        return true;
    }
    if (name == "autosize") {
        const int32 flags = view->autosizeFlags();
        std::string words;
        // Words are written in table order, each followed by a space; e.g.
        // kAutosizeTop|kAutosizeLeft gives "left top ". With no flags set the value is left
        // untouched but true is still returned.
        for (const AutosizeWord& entry : kAutosizeWords)
            if (flags & entry.bit)
                words += std::string(entry.word) + " ";
        if (!words.empty())
            value = words;
        return true;
    }
    // The three text attributes return whatever readTextAttribute reports, so a value never stored
    // can give false here.
    if (name == "tooltip")
        return readTextAttribute(view, kCViewTooltipAttribute, value);
    if (name == "custom-view-name")
        return readTextAttribute(view, kCViewCustomViewAttribute, value);
    if (name == "sub-controller")
        return readTextAttribute(view, kCViewSubControllerAttribute, value);
    return false;
}

// ===========================================================================
// "CViewContainer"
// ===========================================================================
CViewContainerCreator::CViewContainerCreator()
: CreatorBase("CViewContainer", "CView", {{"background-color", kColorType}})
{
}

CView* CViewContainerCreator::create(const UIAttributes&, IUIDescription*) const
{
    // A default 100 by 100 container; apply changes only the background colour.
    return new CViewContainer(CRect(0, 0, 100, 100), nullptr, nullptr);
}

bool CViewContainerCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CViewContainer* const container = dynamic_cast<CViewContainer*>(view);
    if (!container)
        return false;
    // The white value only seeds readColor; setBackgroundColor runs only when the attribute was
    // read.
    CColor color(255, 255, 255, 255);
    if (readColor(attributes, "background-color", description, color))
        container->setBackgroundColor(color);
    return true;
}

bool CViewContainerCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                              IUIDescription* description) const
{
    const CViewContainer* const container = dynamic_cast<const CViewContainer*>(view);
    if (!container || name != "background-color")
        return false;
    colorToString(container->backgroundColor(), value, description);
    return true;
}

// ===========================================================================
// "CRowColumnView"
// ===========================================================================
namespace {
// Written by the layout's number.
const char* const kLayoutNames[] = {"left-top", "center", "right-bottom", "stretch"};
} // namespace

// layoutWords lists the choices offered for "equal-size-layout" and is kept apart from
// kLayoutNames, which is indexed by layout number and has a different order.
CRowColumnViewCreator::CRowColumnViewCreator()
: CreatorBase("CRowColumnView", "CViewContainer",
              {{"row-style", kBooleanType},
               {"spacing", kIntegerType},
               {"margin", kRectType},
               {"equal-size-layout", kListType},
               {"animate-view-resizing", kBooleanType},
               {"view-resize-animation-time", kIntegerType}}),
  layoutWords({"left-top", "stretch", "center", "right-bottom"})
{
}

CView* CRowColumnViewCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CRowColumnView(CRect(0, 0, 100, 100), CRowColumnView::kRowStyle, CRowColumnView::kLeftTop,
                              CRect(0, 0, 0, 0), 0.);
}

bool CRowColumnViewCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    CRowColumnView* const rowColumn = dynamic_cast<CRowColumnView*>(view);
    if (!rowColumn)
        return false;
    bool flag = false;
    // One flag variable serves "row-style" and "animate-view-resizing"; each is applied only in
    // the branch where it was just read.
    if (readBoolean(attributes, "row-style", flag))
        rowColumn->setStyle(flag ? CRowColumnView::kRowStyle : CRowColumnView::kColumnStyle);
    double spacing = 0;
    // Spacing is read as a floating-point number, so a fractional value such as 2.5 reaches
    // setSpacing intact.
    if (readFloat(attributes, "spacing", spacing))
        rowColumn->setSpacing(spacing);
    CRect margin;
    if (attributes.getRectAttribute("margin", margin))
        rowColumn->setMargin(margin);
    if (readBoolean(attributes, "animate-view-resizing", flag))
        rowColumn->setAnimateViewResizing(flag);
    if (const std::string* const layout = attributes.getAttributeValue("equal-size-layout")) {
        int32 style = CRowColumnView::kLeftTop;
        // Any text other than "stretch", "center" or "right-bottom" leaves kLeftTop, so an unknown
        // word selects left-top.
        if (*layout == "stretch")
            style = CRowColumnView::kStretch;
        else if (*layout == "center")
            style = CRowColumnView::kCenter;
        else if (*layout == "right-bottom")
            style = CRowColumnView::kRightBottom;
        rowColumn->setEqualSizeLayout(style);
    }
    int32 time = 0;
    if (readInteger(attributes, "view-resize-animation-time", time))
        rowColumn->setViewResizeAnimationTime(uint32(time));
    return true;
}

bool CRowColumnViewCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                              IUIDescription*) const
{
    const CRowColumnView* const rowColumn = dynamic_cast<const CRowColumnView*>(view);
    if (!rowColumn)
        return false;
    if (name == "row-style") {
        value = booleanToString(rowColumn->getStyle() == CRowColumnView::kRowStyle);
    } else if (name == "spacing") {
        // Spacing is written truncated to an integer; e.g. 2.5 is written as "2".
        value = integerToString(int64_t(rowColumn->getSpacing()));
    } else if (name == "margin") {
        const CRect& margin = rowColumn->getMargin();
        // Margin is written as four comma-separated integers in left, top, right, bottom order;
        // e.g. a 5-pixel margin on every side gives "5,5,5,5".
        value = integerToString(int64_t(margin.left)) + "," + integerToString(int64_t(margin.top)) + "," +
                integerToString(int64_t(margin.right)) + "," + integerToString(int64_t(margin.bottom));
    } else if (name == "equal-size-layout") {
        const int32 layout = rowColumn->getEqualSizeLayout();
        // A layout number outside kLeftTop..kStretch returns false and leaves value as it was; a
        // number in range picks its name by position in kLayoutNames.
        if (layout < CRowColumnView::kLeftTop || layout > CRowColumnView::kStretch)
            return false;
        value = kLayoutNames[layout];
    } else if (name == "animate-view-resizing") {
        value = booleanToString(rowColumn->isAnimateViewResizing());
    } else if (name == "view-resize-animation-time") {
        value = integerToString(rowColumn->getViewResizeAnimationTime());
    } else {
        return false;
    }
    return true;
}

bool CRowColumnViewCreator::getPossibleListValues(const std::string& name,
                                                  std::list<const std::string*>& values) const
{
    // Only "equal-size-layout" offers a word list, and the result is whatever append reports.
    return name == "equal-size-layout" && layoutWords.append(values);
}

// ===========================================================================
// "CScrollView"
// ===========================================================================
namespace {
// Ties each colour attribute name to a CScrollbar setter and getter, so applyColors and writeColor
// can go through all three in a loop.
const ColorAccess<CScrollbar> kScrollbarColors[] = {
    {"scrollbar-background-color", &CScrollbar::setBackgroundColor, &CScrollbar::getBackgroundColor},
    {"scrollbar-frame-color", &CScrollbar::setFrameColor, &CScrollbar::getFrameColor},
    {"scrollbar-scroller-color", &CScrollbar::setScrollerColor, &CScrollbar::getScrollerColor},
};
// In the order they are taken.
const StyleBit kScrollStyles[] = {
    {"horizontal-scrollbar", CScrollView::kHorizontalScrollbar},
    {"vertical-scrollbar", CScrollView::kVerticalScrollbar},
    {"auto-drag-scrolling", CScrollView::kAutoDragScrolling},
    {"bordered", CScrollView::kDontDrawFrame},   // inverted
    {"overlay-scrollbars", CScrollView::kOverlayScrollbars},
    {"follow-focus-view", CScrollView::kFollowFocusView},
    {"auto-hide-scrollbars", CScrollView::kAutoHideScrollbars},
};
} // namespace

CScrollViewCreator::CScrollViewCreator()
: CreatorBase("CScrollView", "CViewContainer",
              {{"container-size", kPointType},
               {"scrollbar-background-color", kColorType},
               {"scrollbar-frame-color", kColorType},
               {"scrollbar-scroller-color", kColorType},
               {"horizontal-scrollbar", kBooleanType},
               {"vertical-scrollbar", kBooleanType},
               {"auto-hide-scrollbars", kBooleanType},
               {"auto-drag-scrolling", kBooleanType},
               {"overlay-scrollbars", kBooleanType},
               {"scrollbar-width", kIntegerType},
               {"bordered", kBooleanType},
               {"follow-focus-view", kBooleanType}})
{
}

CView* CScrollViewCreator::create(const UIAttributes&, IUIDescription*) const
{
    // Default scroll view: 100 by 100 on screen, 200 by 200 of content, with both the horizontal
    // and the vertical scrollbar flags.
    return new CScrollView(CRect(0, 0, 100, 100), CRect(0, 0, 200, 200), nullptr,
                           CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar, nullptr, 16);
}

bool CScrollViewCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription* description) const
{
    CScrollView* const scrollView = dynamic_cast<CScrollView*>(view);
    if (!scrollView)
        return false;
    CPoint containerSize;
    if (readPoint(attributes, "container-size", containerSize))
        scrollView->setContainerSize(CRect(0, 0, containerSize.x, containerSize.y), false);
    // The same colours go to both scrollbars, and a scrollbar that doesn't exist is skipped.
    for (CScrollbar* const scrollbar : {scrollView->getHorizontalScrollbar(), scrollView->getVerticalScrollbar()})
        if (scrollbar)
            applyColors(scrollbar, kScrollbarColors, attributes, description);
    // Style bits are collected from the current style and set once after the loop, so keys that
    // are absent keep their bits.
    int32 style = scrollView->getStyle();
    for (const StyleBit& entry : kScrollStyles) {
        if (entry.bit != CScrollView::kDontDrawFrame) {
            applyStyleBit(attributes, entry.name, entry.bit, style);
            continue;
        }
        bool bordered = false;
        if (readBoolean(attributes, entry.name, bordered))
            style = bordered ? (style & ~entry.bit) : (style | entry.bit);
    }
    scrollView->setStyle(style);
    double width = 0;
    if (readFloat(attributes, "scrollbar-width", width))
        scrollView->setScrollbarWidth(width);
    return true;
}

bool CScrollViewCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                           IUIDescription* description) const
{
    const CScrollView* const scrollView = dynamic_cast<const CScrollView*>(view);
    if (!scrollView)
        return false;
    if (name == "container-size") {
        const CRect& size = scrollView->getContainerSize();
        pointToString(CPoint(size.getWidth(), size.getHeight()), value);
        return true;
    }
    if (name == "scrollbar-width") {
        value = numberToString(scrollView->getScrollbarWidth());
        return true;
    }
    // Colours are read from the horizontal scrollbar when there is one, else from the vertical
    // one; with neither, the colour names fall through to the style loop and then to false.
    const CScrollbar* const scrollbar = scrollView->getHorizontalScrollbar() ? scrollView->getHorizontalScrollbar()
                                                                             : scrollView->getVerticalScrollbar();
    if (scrollbar && writeColor(scrollbar, kScrollbarColors, name, value, description))
        return true;
    for (const StyleBit& entry : kScrollStyles) {
        if (name != entry.name)
            continue;
        const bool set = (scrollView->getStyle() & entry.bit) != 0;
        // The inverted "bordered" bit is turned back here, so a style without kDontDrawFrame reads
        // as "true".
        value = booleanToString(entry.bit == CScrollView::kDontDrawFrame ? !set : set);
        return true;
    }
    return false;
}

// ===========================================================================
// "UIViewSwitchContainer"
// ===========================================================================
namespace {
UIDescriptionViewSwitchController* switchControllerOf(CView* view)
{
    // Null when the view is not a UIViewSwitchContainer or when its controller is not a
    // UIDescriptionViewSwitchController.
    auto* const container = dynamic_cast<UIViewSwitchContainer*>(view);
    return container ? dynamic_cast<UIDescriptionViewSwitchController*>(container->getController()) : nullptr;
}
} // namespace

UIViewSwitchContainerCreator::UIViewSwitchContainerCreator()
: CreatorBase("UIViewSwitchContainer", "CViewContainer",
              {{"template-names", kStringType}, {"template-switch-control", kTagType}})
{
}

CView* UIViewSwitchContainerCreator::create(const UIAttributes&, IUIDescription* description) const
{
    auto* const container = new UIViewSwitchContainer(CRect(0, 0, 100, 100));
    // The controller makes itself the container's, which owns it.
    if (auto* const uiDescription = dynamic_cast<UIDescription*>(description))
        new UIDescriptionViewSwitchController(container, uiDescription, description->getController());
    return container;
}

bool UIViewSwitchContainerCreator::apply(CView* view, const UIAttributes& attributes,
                                         IUIDescription* description) const
{
    if (!dynamic_cast<UIViewSwitchContainer*>(view))
        return false;
    UIDescriptionViewSwitchController* const controller = switchControllerOf(view);
    // A switch container without such a controller is still accepted, with the attributes ignored.
    if (!controller)
        return true;
    if (const std::string* const names = attributes.getAttributeValue("template-names"))
        controller->setTemplateNames(names->c_str());
    if (const std::string* const tagName = attributes.getAttributeValue("template-switch-control"))
        controller->setSwitchControlTag(description ? description->getTagForName(tagName->c_str()) : -1);
    return true;
}

bool UIViewSwitchContainerCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                                     IUIDescription* description) const
{
    const UIDescriptionViewSwitchController* const controller = switchControllerOf(view);
    if (!controller)
        return false;
    if (name == "template-names") {
        value = controller->getTemplateNamesText();
        return true;
    }
    if (name == "template-switch-control") {
        // With no description, or a tag that has no name, value is left as it was but true is
        // still returned.
        if (description)
            if (UTF8StringPtr const tagName = description->lookupControlTagName(controller->getSwitchControlTag()))
                value = tagName;
        return true;
    }
    return false;
}

// ===========================================================================
// "CSplitView"
// ===========================================================================
namespace {
const char* const kResizeMethodNames[] = {"first", "second", "last", "all"};
} // namespace

CSplitViewCreator::CSplitViewCreator()
: CreatorBase("CSplitView", "CViewContainer",
              {{"orientation", kListType}, {"resize-method", kListType}, {"separator-width", kIntegerType}}),
  orientationWords({"horizontal", "vertical"}),
  resizeMethodWords({"first", "second", "last", "all"})
{
}

CView* CSplitViewCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CSplitView(CRect(0, 0, 100, 100), CSplitView::kHorizontal, nullptr, 10);
}

bool CSplitViewCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    CSplitView* const splitView = dynamic_cast<CSplitView*>(view);
    if (!splitView)
        return false;
    int32 width = 0;
    if (readInteger(attributes, "separator-width", width))
        splitView->setSeparatorWidth(width);
    if (const std::string* const orientation = attributes.getAttributeValue("orientation"))
        splitView->setOrientation(*orientation == "horizontal" ? CSplitView::kHorizontal : CSplitView::kVertical);
    if (const std::string* const method = attributes.getAttributeValue("resize-method")) {
        // The resize method is the position of the word in kResizeMethodNames, e.g. "last" gives
        // 2; an unknown word leaves the method unchanged.
        for (int32 i = 0; i < int32(std::size(kResizeMethodNames)); ++i)
            if (*method == kResizeMethodNames[i])
                splitView->setResizeMethod(i);
    }
    return true;
}

bool CSplitViewCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                          IUIDescription*) const
{
    const CSplitView* const splitView = dynamic_cast<const CSplitView*>(view);
    if (!splitView)
        return false;
    if (name == "orientation") {
        value = splitView->getOrientation() == CSplitView::kHorizontal ? "horizontal" : "vertical";
        return true;
    }
    if (name == "resize-method") {
        const int32 method = splitView->getResizeMethod();
        // A method number outside the name table returns false rather than indexing past it.
        if (method < 0 || method >= int32(std::size(kResizeMethodNames)))
            return false;
        value = kResizeMethodNames[method];
        return true;
    }
    if (name == "separator-width") {
        value = integerToString(int64_t(splitView->getSeparatorWidth()));
        return true;
    }
    return false;
}

bool CSplitViewCreator::getPossibleListValues(const std::string& name, std::list<const std::string*>& values) const
{
    if (name == "orientation")
        return orientationWords.append(values);
    if (name == "resize-method")
        return resizeMethodWords.append(values);
    return false;
}

// ===========================================================================
// "CShadowViewContainer"
// ===========================================================================
CShadowViewContainerCreator::CShadowViewContainerCreator()
: CreatorBase("CShadowViewContainer", "CViewContainer",
              {{"shadow-intensity", kFloatType}, {"shadow-offset", kPointType}, {"shadow-blur-size", kIntegerType}})
{
}

CView* CShadowViewContainerCreator::create(const UIAttributes&, IUIDescription*) const
{
    return new CShadowViewContainer(CRect(0, 0, 200, 200));
}

bool CShadowViewContainerCreator::apply(CView* view, const UIAttributes& attributes, IUIDescription*) const
{
    CShadowViewContainer* const shadow = dynamic_cast<CShadowViewContainer*>(view);
    if (!shadow)
        return false;
    double intensity = 0;
    // The intensity is read as a double and narrowed to float for the view.
    if (readFloat(attributes, "shadow-intensity", intensity))
        shadow->setShadowIntensity(float(intensity));
    int32 blur = 0;
    if (readInteger(attributes, "shadow-blur-size", blur))
        shadow->setShadowBlurSize(blur);
    CPoint offset;
    if (attributes.getPointAttribute("shadow-offset", offset))
        shadow->setShadowOffset(offset);
    return true;
}

bool CShadowViewContainerCreator::getAttributeValue(CView* view, const std::string& name, std::string& value,
                                                    IUIDescription*) const
{
    const CShadowViewContainer* const shadow = dynamic_cast<const CShadowViewContainer*>(view);
    if (!shadow)
        return false;
    if (name == "shadow-intensity")
        value = numberToString(shadow->getShadowIntensity());
    else if (name == "shadow-offset")
        pointToString(shadow->getShadowOffset(), value);
    else if (name == "shadow-blur-size")
        value = integerToString(uint32(shadow->getShadowBlurSize()));
    else
        return false;
    return true;
}

// ===========================================================================
// Registration
// ===========================================================================
void registerViewAndContainerCreators()
{
    // Function-local statics are built once on the first call and live until the program ends, so
    // the references handed to the factory stay valid.
    static const CViewCreator view;
    static const CViewContainerCreator container;
    static const CRowColumnViewCreator rowColumn;
    static const CScrollViewCreator scrollView;
    for (const IViewCreator* creator : std::initializer_list<const IViewCreator*>{&view, &container, &rowColumn, &scrollView})
        UIViewFactory::registerViewCreator(*creator);
}

void registerLateContainerCreators()
{
    // Registers the creators for the switch container, split view and shadow container; all three
    // name "CViewContainer" as their parent.
    static const UIViewSwitchContainerCreator switchContainer;
    static const CSplitViewCreator splitView;
    static const CShadowViewContainerCreator shadowView;
    for (const IViewCreator* creator : std::initializer_list<const IViewCreator*>{&switchContainer, &splitView, &shadowView})
        UIViewFactory::registerViewCreator(*creator);
}

} // namespace UIViewCreator
} // namespace Lattice
