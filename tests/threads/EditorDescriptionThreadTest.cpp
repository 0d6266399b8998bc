// Corvina's editors share one description of the bundle's panel, made by the
// first instance and freed with the last. A host that loads a project while a
// window is open opens, idles, draws and closes one instance's editor on its
// user-interface thread while other threads create and close instances. The
// first editor to open a description once grew the description's tree as it
// built its views, while the new instances read the tree for their size, and
// freed the memory they were reading. Each round here starts from a
// description no instance holds, so every round meets a first open.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LoadedBundle.h"
#include "StartLine.h"
#include "common/objc/Cocoa.h"

#include <AxoStandin/Display.h>
#include <AxoStandin/ObjC.h>

namespace {

using axo::objc::sel;
using axo::objc::send;

constexpr int32_t kFrames = 512;
constexpr int32_t kThreads = 6;
#if defined(__SANITIZE_THREAD__)
constexpr int32_t kRounds = 2;   // an open costs ThreadSanitizer about a second
#else
constexpr int32_t kRounds = 12;
#endif

struct Size
{
    int width = 0;
    int height = 0;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
};

std::ostream& operator<<(std::ostream& stream, const Size& size)
{
    return stream << size.width << " x " << size.height;
}

// The size of the template "view" in the bundle's description file.
Size describedSize()
{
    std::ifstream in(AXO_BUNDLE_DIR "/Corvina.bundle/Contents/Resources/corvina.uidesc");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::smatch match;
    Size size;
    if (std::regex_search(text, match, std::regex("<template name=\"view\"[^>]* size=\"(\\d+), *(\\d+)\"")))
        size = {std::stoi(match[1]), std::stoi(match[2])};
    return size;
}

Size editorRect(AxoEffectRecord* record)
{
    AxoEditorRect* rect = nullptr;
    if (record->requestEntry(record, kAxoRequestEditorGetRect, 0, 0, &rect, 0.0f) == 0 || rect == nullptr)
        return {};
    return {rect->right - rect->left, rect->bottom - rect->top};
}

// Opened in a host window of the headless display, idled, drawn and closed,
// as the user-interface thread does; `opened` is set once the open has
// answered. Answers the size of the editor's view.
Size openIdleDrawAndClose(AxoEffectRecord* record, const Size& size, std::atomic<bool>& opened)
{
    const axo::standin::AutoreleasePoolScope pool;
    axo::standin::HostWindowOptions options;
    options.size = CGSize{CGFloat(size.width), CGFloat(size.height)};
    const id window = axo::standin::makeHostWindow(options);
    const id content = send<id>(window, sel("contentView"));
    Size shown;
    const bool open = record->requestEntry(record, kAxoRequestEditorOpen, 0, 0, content, 0.0f) != 0;
    opened.store(true);
    if (open) {
        const id subviews = send<id>(content, sel("subviews"));
        if (send<NSUInteger>(subviews, sel("count")) == 1) {
            const NSRect frame = send<NSRect>(send<id>(subviews, sel("objectAtIndex:"), NSUInteger(0)), sel("frame"));
            shown = {int(frame.size.width), int(frame.size.height)};
        }
        record->requestEntry(record, kAxoRequestEditorIdle, 0, 0, nullptr, 0.0f);
        axo::standin::displayWindow(window);
        record->requestEntry(record, kAxoRequestEditorClose, 0, 0, nullptr, 0.0f);
    }
    send<void>(window, sel("orderOut:"), nil);
    send<void>(window, sel("release"));
    return shown;
}

TEST(CorvinaSharedDescription, AnEditorOpensWhileSixThreadsCreateAndCloseInstances)
{
    const Size described = describedSize();
    ASSERT_GT(described.width, 0) << "no size in the bundle's description";
    LoadedBundle bundle("Corvina");
    ASSERT_NE(bundle.entry, nullptr) << dlerror();

    for (int32_t round = 0; round < kRounds; ++round) {
        StartLine start(kThreads + 1);
        std::atomic<bool> opened{false};
        std::atomic<int32_t> refused{0};
        std::atomic<int32_t> wrongSize{0};
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                start.arriveAndWait();
                // Until the editor has opened, and at least one each.
                do {
                    AxoEffectRecord* const record = createInstance(bundle.entry, kFrames);
                    if (record == nullptr) {
                        ++refused;
                        continue;
                    }
                    if (!(editorRect(record) == described))
                        ++wrongSize;
                    closeInstance(record);
                } while (!opened.load());
            });
        }
        // Made first, so that its editor's open is the description's first.
        AxoEffectRecord* const shown = createInstance(bundle.entry, kFrames);
        start.arriveAndWait();
        Size asked;
        Size drawn;
        if (shown != nullptr) {
            asked = editorRect(shown);
            drawn = openIdleDrawAndClose(shown, described, opened);
        }
        opened.store(true);
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(shown, nullptr) << "round " << round;
        closeInstance(shown);
        EXPECT_EQ(asked, described) << "round " << round;
        EXPECT_EQ(drawn, described) << "round " << round;
        EXPECT_EQ(refused.load(), 0) << "round " << round;
        EXPECT_EQ(wrongSize.load(), 0) << "round " << round;
    }
}

}  // namespace
