// Data exchanged with other programs: packages on the clipboard and back,
// boards that other programs filled (some of them hostile), drops reaching a
// view of a real frame, and drags that a view starts.
#include "CheckedFixture.h"

#include "lattice/core/CDrawContext.h"
#include "lattice/core/CFrame.h"
#include "lattice/platform/mac/MacClipboard.h"

#include <optional>
#include <string>
#include <vector>

namespace LatticeTest {
namespace {

namespace sa = axo::standin;

using Bytes = std::vector<uint8_t>;

// Adds a trailing zero when asked, so "ok" becomes 3 bytes instead of 2.
Bytes bytesOf(const std::string& text, bool terminated = false)
{
    Bytes bytes(text.begin(), text.end());
    if (terminated)
        bytes.push_back(0);
    return bytes;
}

// A package served from a vector. Past the end, it reports size 0 and type kError, and getData
// returns 0 without touching its out arguments.
class TestPackage : public IDataPackage
{
public:
    struct Item
    {
        Type type;
        Bytes bytes;
    };
    explicit TestPackage(std::vector<Item> items) : items(std::move(items)) {}

    uint32 count() const override { return uint32(items.size()); }
    uint32 dataSize(uint32 index) const override { return index < items.size() ? uint32(items[index].bytes.size()) : 0; }
    Type dataType(uint32 index) const override { return index < items.size() ? items[index].type : kError; }
    uint32 getData(uint32 index, const void*& buffer, Type& type) const override
    {
        if (index >= items.size())
            return 0;
        buffer = items[index].bytes.data();
        type = items[index].type;
        return uint32(items[index].bytes.size());
    }

    std::vector<Item> items;
};

// What a package holds, item by item, as "type:bytes" with the byte after
// the reported size checked to be zero where the item is text or a path.
std::vector<std::string> itemsOf(const IDataPackage& package)
{
    std::vector<std::string> out;
    for (uint32 i = 0; i < package.count(); ++i)
    {
        const void* buffer = nullptr;
        IDataPackage::Type type = IDataPackage::kError;
        const uint32 size = package.getData(i, buffer, type);
        // The three accessors must agree about each item.
        EXPECT_EQ(size, package.dataSize(i));
        EXPECT_EQ(type, package.dataType(i));
        const char* bytes = static_cast<const char*>(buffer);
        if (type != IDataPackage::kBinary)
        {
            // Reads the byte just past the reported size, so text and path items must carry a zero
            // there.
            EXPECT_EQ(bytes[size], '\0');
        }
        out.push_back(std::to_string(int(type)) + ":" + std::string(bytes, bytes + size));
    }
    return out;
}

// Every item a drag container gives, as "type:bytes", each with its zero byte checked.
std::vector<std::string> itemsOf(CDragContainer* drag)
{
    std::vector<std::string> out;
    int32 size = 0, type = 0;
    // Walks the container until the type comes back as kError.
    for (void* item = drag->first(size, type); type != CDragContainer::kError; item = drag->next(size, type))
    {
        const char* bytes = static_cast<const char*>(item);
        EXPECT_NE(bytes, nullptr);
        EXPECT_EQ(bytes[size], '\0');
        out.push_back(std::to_string(type) + ":" + std::string(bytes, bytes + size));
        // Stops after 11 items so a container that never ends cannot hang the test.
        if (out.size() > 10)
            break;   // a container that never ends
    }
    // One more step past the end must still give nothing.
    EXPECT_EQ(drag->next(size, type), nullptr);
    EXPECT_EQ(type, CDragContainer::kError);
    return out;
}

id nsString(const char* text)
{
    // The helpers below return objects without taking a reference, left to the fixture's pool.
    return send<id>(objc_getClass("NSString"), sel("stringWithUTF8String:"), text);
}

id nsData(const Bytes& bytes)
{
    return send<id>(objc_getClass("NSData"), sel("dataWithBytes:length:"), bytes.data(), NSUInteger(bytes.size()));
}

id nsArray(std::vector<id> objects)
{
    return send<id>(objc_getClass("NSArray"), sel("arrayWithObjects:count:"), objects.data(), NSUInteger(objects.size()));
}

id nsNumber(int value)
{
    return send<id>(objc_getClass("NSNumber"), sel("numberWithInt:"), value);
}

id generalPasteboard()
{
    return send<id>(objc_getClass("NSPasteboard"), sel("generalPasteboard"));
}

std::string generalName()
{
    // The general board's name, as pasteboardContents takes it.
    return send<const char*>(NSGeneralPboard, sel("UTF8String"));
}

// Puts values on a board as another program would: declared, then set.
void fill(id board, const std::vector<std::pair<id, id>>& typedValues)
{
    std::vector<id> types;
    for (const auto& [type, value] : typedValues)
        types.push_back(type);
    // All types are declared first, even those without a value, and then only the values present
    // are written.
    send<NSInteger>(board, sel("declareTypes:owner:"), nsArray(types), nil);
    for (const auto& [type, value] : typedValues)
        if (value)
            send<BOOL>(board, sel("setPropertyList:forType:"), value, type);
}

// A view that takes drops (no control of the toolkit does) and starts a drag on a press.
class ExchangeView : public CView
{
public:
    explicit ExchangeView(const CRect& size) : CView(size) {}

    void onDragEnter(CDragContainer* drag, const CPoint&) override
    {
        journal.push_back("enter");
        items = itemsOf(drag);
        // These are compared with the typesAt column of DropsReachAViewThatTakesThem, where index
        // 3 lies past the end for every case there.
        typesAt = {drag->getType(0), drag->getType(1), drag->getType(3)};
        countAtEnter = drag->count();
    }
    void onDragMove(CDragContainer*, const CPoint&) override { journal.push_back("move"); }
    void onDragLeave(CDragContainer*, const CPoint&) override { journal.push_back("leave"); }
    bool onDrop(CDragContainer* drag, const CPoint&) override
    {
        journal.push_back("drop");
        // The drop must see the same items the enter saw.
        EXPECT_EQ(itemsOf(drag), items);
        return true;
    }

    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        // A press starts a drag only when a source is set, and keeps the result for the test.
        if (dragSource)
            dragResult = doDrag(dragSource, dragOffset, dragBitmap);
        return kMouseEventHandled;
    }

    std::vector<std::string> journal;
    std::vector<std::string> items;
    std::vector<int32> typesAt;
    int32 countAtEnter = -1;

    IDataPackage* dragSource = nullptr;
    CPoint dragOffset;
    CBitmap* dragBitmap = nullptr;
    // Empty until a press starts a drag, so a test can tell that no drag happened.
    std::optional<int32> dragResult;
};

class ExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sa::HostWindowOptions options;
        options.flippedContent = true;
        host = standin.hostView(options);
        window = send<id>(host, sel("window"));
        // The mark is taken after the host window exists, so only objects made afterwards count;
        // the pool is opened after the mark.
        mark.emplace();
        pool.emplace();
        frame = new CFrame(CRect(0, 0, 300, 200), host, nullptr);
        // The target covers (20, 20) to (220, 160) of a 300 x 200 frame.
        target = new ExchangeView(CRect(20, 20, 220, 160));
        frame->addView(target);
        platform = frame->platformFrame();
        // The native view that the drop-target messages are sent to.
        view = static_cast<id>(platform->platformView());
    }

    // Nothing of the exchanges is left once the frame and its pool are gone.
    void TearDown() override
    {
        frame->close();
        // Boards are process-wide, so they are emptied before the pool drains and the count is
        // checked.
        sa::resetPasteboards();
        pool.reset();
        EXPECT_TRUE(mark->backWhereTheyWere());
    }

    AxoTest::StandinScope standin;
    MacPlatformScope macPlatform{true};
    id host = nil;
    id window = nil;
    id view = nil;
    CFrame* frame = nullptr;
    ExchangeView* target = nullptr;
    IPlatformFrame* platform = nullptr;
    std::optional<LiveObjectsMark> mark;
    std::optional<sa::AutoreleasePoolScope> pool;
};

// Pasteboard type names: binary drag data goes under the first, and binary clipboard data under
// the second.
const std::string kDragType = "org.quillmark.lattice.drag-data";
const std::string kClipboardType = "org.quillmark.lattice.clipboard-data";

TEST_F(ExchangeTest, PackagesGoOnTheClipboardAndComeBack)
{
    using T = IDataPackage;
    struct Case
    {
        const char* what;
        std::vector<TestPackage::Item> items;
        std::string type;                    // of the one pasteboard entry
        std::vector<std::string> strings;    // its strings, or
        Bytes bytes;                         // its data
        std::vector<std::string> readBack;
    };
    const Case cases[] = {
        {"two paths and a text put only the text",
         {{T::kFilePath, bytesOf("/tmp/a.wav", true)}, {T::kFilePath, bytesOf("/tmp/b.wav", true)},
          {T::kText, bytesOf("Cutoff", true)}},
         "NSStringPboardType", {"Cutoff"}, {}, {"1:Cutoff"}},
        {"two paths put a file list, with or without their zero",
         {{T::kFilePath, bytesOf("/tmp/a.wav", true)}, {T::kFilePath, bytesOf("/tmp/b.wav")}},
         "NSFilenamesPboardType", {"/tmp/a.wav", "/tmp/b.wav"}, {}, {"0:/tmp/a.wav", "0:/tmp/b.wav"}},
        {"binary data goes under its own type",
         {{T::kBinary, Bytes{1, 0, 2, 255}}}, kClipboardType, {}, Bytes{1, 0, 2, 255},
         {"2:" + std::string("\x01\x00\x02\xff", 4)}},
        {"unterminated text",
         {{T::kText, bytesOf("Reso")}}, "NSStringPboardType", {"Reso"}, {}, {"1:Reso"}},
        {"text that is no UTF-8 is skipped, the next item written",
         {{T::kText, Bytes{'a', 0xff, 0xfe}}, {T::kText, bytesOf("ok")}}, "NSStringPboardType", {"ok"}, {},
         {"1:ok"}},
        {"an invalid path is left out of the list",
         {{T::kFilePath, Bytes{'/', 0xc3}}, {T::kFilePath, bytesOf("/tmp/c.wav", true)}},
         "NSFilenamesPboardType", {"/tmp/c.wav"}, {}, {"0:/tmp/c.wav"}},
        {"empty items are skipped",
         {{T::kText, Bytes{}}, {T::kBinary, Bytes{7}}}, kClipboardType, {}, Bytes{7},
         {"2:" + std::string("\x07", 1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestPackage package(c.items);
        // Each case leaves exactly one entry on the general board; its type decides whether
        // strings or bytes carry the contents.
        platform->setClipboard(&package);
        const std::vector<sa::PasteboardEntry> entries = sa::pasteboardContents(generalName());
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.type);
        EXPECT_EQ(entries[0].strings, c.strings);
        EXPECT_EQ(entries[0].bytes, c.bytes);

        // A new package that the test releases.
        IDataPackage* const back = platform->getClipboard();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(itemsOf(*back), c.readBack);
        // Past the end: nothing.
        const void* buffer = &package;
        IDataPackage::Type type = IDataPackage::kText;
        EXPECT_EQ(back->getData(back->count(), buffer, type), 0u);
        EXPECT_EQ(buffer, &package);
        EXPECT_EQ(type, IDataPackage::kText);
        EXPECT_EQ(back->dataType(back->count()), IDataPackage::kError);
        EXPECT_EQ(back->dataSize(back->count()), 0u);
        back->release();
    }
    // A null package empties the board.
    platform->setClipboard(nullptr);
    EXPECT_TRUE(sa::pasteboardContents(generalName()).empty());
}

TEST_F(ExchangeTest, BoardsOtherProgramsFilledReadAsCleanItems)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<id, id>> values;
        std::vector<std::string> clipboard;
        std::vector<std::string> drop;
    };
    // A type no reader knows, and the toolkit's own drag type.
    const id raw = nsString("com.example.raw");
    const id dragType = nsString(kDragType.c_str());
    // The same board can read differently: text comes back as type 1 from the clipboard and type 2
    // from a drop, and a colour board without a colour gives bytes to the clipboard but nothing to
    // a drop.
    const Case cases[] = {
        {"text and files read as the text alone",
         {{NSStringPboardType, nsString("Cutoff")}, {NSFilenamesPboardType, nsArray({nsString("/tmp/a.wav")})}},
         {"1:Cutoff"}, {"2:Cutoff"}},
        {"a file list that is no array", {{NSFilenamesPboardType, nsString("/tmp/a.wav")}}, {}, {}},
        {"numbers among the file names",
         {{NSFilenamesPboardType, nsArray({nsString("/tmp/a.wav"), nsNumber(7), nsString("/tmp/b.wav")})}},
         {"0:/tmp/a.wav", "0:/tmp/b.wav"}, {"0:/tmp/a.wav", "0:/tmp/b.wav"}},
        {"data that cannot be read keeps its place",
         {{raw, nsNumber(3)}, {dragType, nsData({9, 8})}},
         {"2:", "2:" + std::string("\x09\x08", 2)}, {"-1:", "-1:" + std::string("\x09\x08", 2)}},
        {"text that is no UTF-8", {{NSStringPboardType, nsData({'a', 0xff})}}, {}, {}},
        {"a colour board without a colour", {{NSColorPboardType, nsData({1, 2, 3})}}, {"2:\x01\x02\x03"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fill(generalPasteboard(), c.values);
        IDataPackage* const back = platform->getClipboard();
        EXPECT_EQ(itemsOf(*back), c.clipboard);
        EXPECT_EQ(back->count(), c.clipboard.size());
        back->release();

        fill(sa::dragPasteboard(), c.values);
        target->journal.clear();
        target->items.clear();
        // (100, 100) lies inside the target, so the drag enters it and then leaves.
        sa::dragTo(window, CGPointMake(100, 100));
        sa::dragLeave();
        EXPECT_EQ(target->journal, (std::vector<std::string>{"enter", "leave"}));
        EXPECT_EQ(target->items, c.drop);
        // The count seen at enter must match the items read.
        EXPECT_EQ(target->countAtEnter, int32(c.drop.size()));
    }
}

TEST_F(ExchangeTest, DropsReachAViewThatTakesThem)
{
    struct Case
    {
        const char* what;
        std::function<void()> offer;
        std::vector<std::string> items;
        std::vector<int32> typesAt;   // getType of 0, 1 and 3
    };
    // Colours come out as #rrggbbaa: 16/255 gives 10, 2.5 clamps to ff, -1 to 00, and 0.5 * 255 =
    // 127.5 gives 7f.
    const Case cases[] = {
        {"text", [] { sa::offerDragString("Cutoff"); }, {"2:Cutoff"}, {2, -2, -2}},
        {"two files", [] { sa::offerDragFileNames({"/tmp/a.wav", "/tmp/b.wav"}); },
         {"0:/tmp/a.wav", "0:/tmp/b.wav"}, {0, 0, -1}},
        {"opaque red", [] { sa::offerDragColor(1, 0, 0, 1); }, {"2:#ff0000ff"}, {-1, -1, -1}},
        {"a colour of 0, 16, 255, 255", [] { sa::offerDragColor(0, 16.0 / 255, 1, 1); }, {"2:#0010ffff"}, {-1, -1, -1}},
        {"a colour out of range is clamped", [] { sa::offerDragColor(2.5, -1, 0.5, 1); }, {"2:#ff007fff"},
         {-1, -1, -1}},
        {"the toolkit's own data", [] { sa::offerDragData(kDragType, {1, 2, 3}); }, {"-1:\x01\x02\x03"},
         {-1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        sa::resetPasteboards();
        c.offer();
        target->journal.clear();
        // The first move into the target answers 4, AppKit's generic operation.
        EXPECT_EQ(sa::dragTo(window, CGPointMake(60, 50)), 4u);
        sa::dragTo(window, CGPointMake(70, 60));
        EXPECT_TRUE(sa::dropAt(window, CGPointMake(70, 60)));
        // The frame's container ends every drop with a leave.
        EXPECT_EQ(target->journal, (std::vector<std::string>{"enter", "move", "move", "drop", "leave"}));
        EXPECT_EQ(target->items, c.items);
        EXPECT_EQ(target->typesAt, c.typesAt);
    }
    // After the drop, the cursor is back to the arrow.
    EXPECT_EQ(sa::currentCursorName(), "arrowCursor");
}

// A dragging info of our own, to call the drop-target methods out of AppKit's order.
id dragInfoStub()
{
    // The class is made once on first use and answers draggingPasteboard alone.
    static Class stub = [] {
        Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "ExchangeTestDragInfo", 0);
        class_addMethod(cls, sel("draggingPasteboard"),
                        reinterpret_cast<IMP>(+[](id, SEL) -> id { return sa::dragPasteboard(); }), "@@:");
        objc_registerClassPair(cls);
        return cls;
    }();
    // Each call gives a new instance, which the test releases.
    return send<id>(send<id>(reinterpret_cast<id>(stub), sel("alloc")), sel("init"));
}

TEST_F(ExchangeTest, TheDropTargetCopesWithMessagesOutOfOrder)
{
    sa::offerDragString("Cutoff");
    const id info = dragInfoStub();
    // No drag has entered: nothing to move or drop.
    EXPECT_EQ(send<NSUInteger>(view, sel("draggingUpdated:"), info), 0u);
    EXPECT_FALSE(send<BOOL>(view, sel("performDragOperation:"), info));
    send<void>(view, sel("draggingExited:"), info);
    EXPECT_TRUE(target->journal.empty());

    // A second entry without an exit replaces the first container (the sanitizer build sees a leak).
    sa::setPointer(CGPointMake(100 + 60, sa::screenSize().height - 100 - 50));
    EXPECT_EQ(send<NSUInteger>(view, sel("draggingEntered:"), info), 4u);
    EXPECT_EQ(send<NSUInteger>(view, sel("draggingEntered:"), info), 4u);
    EXPECT_EQ(sa::currentCursorName(), "operationNotAllowedCursor");
    EXPECT_TRUE(send<BOOL>(view, sel("performDragOperation:"), info));
    EXPECT_EQ(target->journal, (std::vector<std::string>{"enter", "leave", "enter", "drop", "leave"}));
    // The drop ended the drag, so a second perform finds nothing.
    EXPECT_FALSE(send<BOOL>(view, sel("performDragOperation:"), info));
    send<void>(info, sel("release"));
}

TEST_F(ExchangeTest, AViewStartsDragsAndLearnsHowTheyEnded)
{
    using T = IDataPackage;
    TestPackage text({{T::kText, bytesOf("Cutoff", true)}});
    target->dragSource = &text;

    struct Ending
    {
        unsigned long operation;
        int32 result;
    };
    // Each row pairs the operation a drag ends with and the result doDrag gives for it: 16 gives
    // 1, 0 gives 0, and both 1 and 4 give 2.
    for (const Ending& e : {Ending{16, 1}, Ending{0, 0}, Ending{1, 2}, Ending{4, 2}})
    {
        SCOPED_TRACE(e.operation);
        // Scripted before the click, so the drag that the press starts ends this way.
        sa::scriptDragEnd(CGPointMake(500, 500), e.operation);
        target->dragResult.reset();
        sa::click(window, CGPointMake(50, 40));
        ASSERT_TRUE(target->dragResult);
        EXPECT_EQ(*target->dragResult, e.result);
    }
    std::vector<sa::DragRecord> drags = sa::takeDragRecords();
    ASSERT_EQ(drags.size(), 4u);
    const sa::DragRecord& first = drags[0];
    EXPECT_EQ(first.view, view);
    EXPECT_EQ(first.pasteboardName, send<const char*>(NSDragPboard, sel("UTF8String")));
    ASSERT_EQ(first.contents.size(), 1u);
    EXPECT_EQ(first.contents[0].type, "NSStringPboardType");
    EXPECT_EQ(first.contents[0].strings, (std::vector<std::string>{"Cutoff"}));
    EXPECT_EQ(first.eventType, NSLeftMouseDown);
    // Without a bitmap: a blank 2 x 2 image one point off the press, in window coordinates.
    EXPECT_TRUE(first.hasImage);
    EXPECT_EQ(first.imageSize.width, 2);
    EXPECT_EQ(first.imageSize.height, 2);
    EXPECT_FALSE(first.imageDrawn);
    EXPECT_FALSE(first.slideBack);
    const CGFloat windowHeight = 300;
    EXPECT_EQ(first.at.x, 50 + 1);
    // The window is 300 points high, so the press at y 40 lies at 260 from the bottom, and the
    // image sits 1 point further.
    EXPECT_EQ(first.at.y, windowHeight - 40 + 1);
    // The drag board is emptied once the drag is over.
    EXPECT_TRUE(sa::pasteboardContents(send<const char*>(NSDragPboard, sel("UTF8String"))).empty());

    // With a bitmap: its pixels, its bottom-left corner at the press plus the offset.
    COffscreenContext* const offscreen = platform->createOffscreenContext(8, 6);
    offscreen->setFillColor(CColor(240, 170, 40));
    offscreen->drawRect(CRect(0, 0, 8, 6), kDrawFilled);
    // The text item and the path that is no UTF-8 are left out, so two names remain.
    TestPackage paths({{T::kFilePath, bytesOf("/tmp/a.wav", true)},
                       {T::kText, bytesOf("skipped")},
                       {T::kFilePath, bytesOf("/tmp/b.wav")},
                       {T::kFilePath, Bytes{'/', 0xff}}});
    target->dragSource = &paths;
    target->dragBitmap = offscreen->getBitmap();
    target->dragOffset = CPoint(-3, -2);
    sa::click(window, CGPointMake(50, 40));
    drags = sa::takeDragRecords();
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].imageSize.width, 8);
    EXPECT_EQ(drags[0].imageSize.height, 6);
    EXPECT_TRUE(drags[0].imageDrawn);
    EXPECT_TRUE(drags[0].slideBack);
    EXPECT_EQ(drags[0].at.x, 50 - 3);   // the press in the flipped view
    // The image's bottom-left corner is at the press plus the offset, then down by its height: 40
    // - 2 + 6 = 44.
    EXPECT_EQ(drags[0].at.y, 40 - 2 + 6);
    ASSERT_EQ(drags[0].contents.size(), 1u);
    EXPECT_EQ(drags[0].contents[0].type, "NSFilenamesPboardType");
    EXPECT_EQ(drags[0].contents[0].strings, (std::vector<std::string>{"/tmp/a.wav", "/tmp/b.wav"}));
    offscreen->release();

    // Binary data under the drag type.
    TestPackage binary({{T::kBinary, Bytes{4, 0, 5}}});
    target->dragSource = &binary;
    target->dragBitmap = nullptr;
    sa::click(window, CGPointMake(50, 40));
    drags = sa::takeDragRecords();
    ASSERT_EQ(drags.size(), 1u);
    ASSERT_EQ(drags[0].contents.size(), 1u);
    EXPECT_EQ(drags[0].contents[0].type, kDragType);
    EXPECT_EQ(drags[0].contents[0].bytes, (Bytes{4, 0, 5}));

    // An empty package starts nothing and answers -1; so does a drag outside a press, with 0.
    TestPackage empty({});
    target->dragSource = &empty;
    sa::click(window, CGPointMake(50, 40));
    EXPECT_EQ(*target->dragResult, -1);
    // Without a press in progress, doDrag starts nothing and answers 0.
    EXPECT_EQ(platform->doDrag(&text, CPoint(), nullptr), 0);
    EXPECT_TRUE(sa::takeDragRecords().empty());
}

} // namespace
} // namespace LatticeTest
