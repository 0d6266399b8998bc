// Drags from another program over a compact frame view: what the frame's
// drag operations see of the pasteboard through the drag container, the
// cursor meanwhile, and the container's life.
#include "FrameViewFixture.h"

#include "lattice-compact/cocoa/CocoaDragContainer.h"

#include <cstring>
#include <functional>

namespace CompactCocoaTest {
namespace {

using DragTest = FrameViewFixture;

struct Item
{
    std::string bytes;
    int32_t type;
    // Equality and PrintTo let EXPECT_EQ compare item lists and print them readably on failure.
    bool operator==(const Item& other) const { return bytes == other.bytes && type == other.type; }
};

void PrintTo(const Item& item, std::ostream* os) { *os << "\"" << item.bytes << "\" " << item.type; }

// Calls first, then next, once per step, recording each answer. size starts at -1 and type at 99,
// so a call that fails to write them shows up. A null result is recorded as "(null)" and must
// report size 0. Otherwise the size must equal the string length, with no terminator counted.
std::vector<Item> walk(CDragContainer* drag, int steps)
{
    std::vector<Item> items;
    int64_t size = -1;
    int32_t type = 99;
    void* bytes = drag->first(size, type);
    for (int i = 0; i < steps; ++i) {
        items.push_back({bytes ? std::string(static_cast<const char*>(bytes), size_t(size)) : "(null)", type});
        EXPECT_EQ(size, bytes ? int64_t(std::strlen(static_cast<const char*>(bytes))) : 0);
        bytes = drag->next(size, type);
    }
    return items;
}

TEST_F(DragTest, TextAndFileDragsThroughTheFrame)
{
    struct Case
    {
        const char* what;
        std::function<void()> offer;
        int64_t count;
        std::vector<Item> items;          // first, then next until after the end
        std::vector<int32_t> types;       // getType of -1, 0, 1, 2, 3
    };
    // Past the end, the text drag answers kDragEnd from getType. The file drag answers kDragError
    // both for -1 and for index 3, one beyond its three files.
    const Case cases[] = {
        {"text", [] { sa::offerDragString("gr\xC3\xBCn"); }, 1, {{"gr\xC3\xBCn", kDragText}, {"(null)", kDragEnd}},
         {kDragEnd, kDragText, kDragEnd, kDragEnd, kDragEnd}},
        {"three files",
         [] { sa::offerDragFileNames({"/tmp/a.wav", "/tmp/b c.aif", "/tmp/\xC3\xA9.txt"}); },
         3,
         {{"/tmp/a.wav", kDragFilePath}, {"/tmp/b c.aif", kDragFilePath}, {"/tmp/\xC3\xA9.txt", kDragFilePath},
          {"(null)", kDragEnd}, {"(null)", kDragEnd}},
         {kDragError, kDragFilePath, kDragFilePath, kDragFilePath, kDragError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFrame* f = openFrame();
        // Cleared on each pass so the previous case's offer cannot leak into this one.
        send<void>(sa::dragPasteboard(), sel("clearContents"));
        c.offer();
        EXPECT_EQ(sa::dragTo(window, CGPointMake(30, 40)), 4u);
        EXPECT_EQ(sa::dragTo(window, CGPointMake(32.5, 41)), 4u);
        EXPECT_EQ(sa::currentCursorName(), "operationNotAllowedCursor");
        EXPECT_TRUE(sa::dropAt(window, CGPointMake(33, 42)));
        EXPECT_EQ(sa::currentCursorName(), "arrowCursor");

        std::vector<std::string> order;
        for (const FrameCall& call : f->calls)
            order.push_back(call.what);
        // Three pointer positions produce four frame calls. The first is at the entry point (30,
        // 40) and the last at the drop point (33, 42).
        EXPECT_EQ(order, (std::vector<std::string>{"dragEnter", "dragMove", "dragMove", "drop"}));
        EXPECT_EQ(f->calls.front().where, CPoint(30, 40));
        EXPECT_EQ(f->calls.back().where, CPoint(33, 42));
        EXPECT_EQ(f->cursors.front(), "operationNotAllowedCursor");
        ASSERT_EQ(f->containers.size(), 1u);
        CDragContainer* drag = f->containers[0];
        // Only this test's reference is left: the view released its own.
        EXPECT_EQ(drag->getNbReference(), 1);
        // After the drop, the view no longer holds a current container.
        EXPECT_EQ(currentDragContainer, nullptr);
        EXPECT_EQ(drag->count(), c.count);
        EXPECT_EQ(walk(drag, int(c.items.size())), c.items);
        std::vector<int32_t> types;
        for (int64_t index = -1; index <= 3; ++index)
            types.push_back(drag->getType(index));
        EXPECT_EQ(types, c.types);
        closeFrame();
        sa::resetEvents();
    }
}

id notAName()
{
    const id object = send<id>(send<id>(objc_getClass("NSObject"), sel("alloc")), sel("init"));
    // Autoreleased, so the array created from it is the only lasting owner.
    return send<id>(object, sel("autorelease"));
}

TEST_F(DragTest, OtherKindsOfferNothing)
{
    openFrame();
    sa::offerDragColor(1, 0, 0, 1);
    // Another program's file list with something that is not a name in it.
    sa::offerDragObject("NSFilenamesPboardType",
                        send<id>(objc_getClass("NSArray"), sel("arrayWithObject:"), notAName()));
    // Built directly on the pasteboard rather than through the view, so no frame call is involved.
    CocoaDragContainer colourAndJunk(sa::dragPasteboard());
    // The file list holds one entry, which counts, yet yields no name. first then answers null
    // with kDragEnd and resets size from 7 to 0.
    EXPECT_EQ(colourAndJunk.count(), 1);
    int64_t size = 7;
    int32_t type = 0;
    EXPECT_EQ(colourAndJunk.first(size, type), nullptr);
    EXPECT_EQ(type, kDragEnd);
    EXPECT_EQ(size, 0);

    // A file-name type whose value is no list at all.
    send<void>(sa::dragPasteboard(), sel("clearContents"));
    sa::offerDragObject("NSFilenamesPboardType", send<id>(objc_getClass("NSString"), sel("stringWithUTF8String:"),
                                                          "/not/a/list"));
    CocoaDragContainer notAList(sa::dragPasteboard());
    // A file-name value that is not an array counts as no items, and index 0 reads as kDragError.
    EXPECT_EQ(notAList.count(), 0);
    EXPECT_EQ(notAList.first(size, type), nullptr);
    EXPECT_EQ(type, kDragEnd);
    EXPECT_EQ(notAList.getType(0), kDragError);

    send<void>(sa::dragPasteboard(), sel("clearContents"));
    sa::offerDragColor(1, 0, 0, 1);
    CocoaDragContainer colour(sa::dragPasteboard());
    // A colour alone offers no item the container recognises.
    EXPECT_EQ(colour.count(), 0);
    EXPECT_EQ(colour.first(size, type), nullptr);
    EXPECT_EQ(type, kDragEnd);
    EXPECT_EQ(colour.getType(0), kDragError);
}

TEST_F(DragTest, LeavingOrEnteringAgainReleasesTheContainer)
{
    RecordingFrame* f = openFrame();
    sa::offerDragString("x");
    sa::dragTo(window, CGPointMake(30, 40));
    EXPECT_EQ(sa::currentCursorName(), "operationNotAllowedCursor");
    sa::dragLeave();
    EXPECT_EQ(sa::currentCursorName(), "arrowCursor");
    ASSERT_EQ(f->containers.size(), 1u);
    // After the leave, only the recording frame's reference remains, as the view has released its
    // own.
    EXPECT_EQ(f->containers[0]->getNbReference(), 1);
    EXPECT_EQ(f->callsOf("dragLeave").size(), 1u);

    // A second enter without a leave replaces the container and frees the first.
    id draggingInfo = nil;
    // Calls the view's drag methods directly with a nil dragging info, without a real drag
    // session.
    send<NSUInteger>(view, sel("draggingEntered:"), draggingInfo);
    ASSERT_NE(currentDragContainer, nullptr);
    CDragContainer* first = currentDragContainer;
    send<NSUInteger>(view, sel("draggingEntered:"), draggingInfo);
    // Three containers: one from the earlier dragTo and one from each direct enter.
    ASSERT_EQ(f->containers.size(), 3u);
    // The second enter replaced the first container and dropped the view's reference to it,
    // leaving only the frame's.
    EXPECT_EQ(first->getNbReference(), 1);
    EXPECT_NE(currentDragContainer, first);
    send<void>(view, sel("draggingExited:"), draggingInfo);
    EXPECT_EQ(currentDragContainer, nullptr);
    EXPECT_EQ(f->containers[2]->getNbReference(), 1);

    // Leaving or dropping with no drag entered hands the frame nothing.
    f->calls.clear();
    send<void>(view, sel("draggingExited:"), draggingInfo);
    // With no container current, a drop answers NO and neither exit nor drop reaches the frame.
    EXPECT_FALSE(send<BOOL>(view, sel("performDragOperation:"), draggingInfo));
    EXPECT_TRUE(f->calls.empty());
}

} // namespace
} // namespace CompactCocoaTest
