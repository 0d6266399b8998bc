#include "tests/support/StandinScope.h"

#include "common/objc/Send.h"

#include <AxoStandin/AppKit.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Input.h>
#include <AxoStandin/Modal.h>

#include <gtest/gtest.h>

namespace AxoTest {

StandinScope::StandinScope(uint64_t clockNanoseconds)
{
    axo::standin::resetInput();
    axo::standin::resetEvents();
    axo::standin::resetModal();
    axo::standin::resetPasteboards();
    axo::standin::resetCursor();
    axo::standin::clearRuntimeReports();
    axo::standin::setVirtualClockNanoseconds(clockNanoseconds);
    liveAtStart = axo::standin::liveInstanceCountTotal();
    pool = std::make_unique<axo::standin::AutoreleasePoolScope>();
}

StandinScope::~StandinScope()
{
    for (id window : windows)
        axo::objc::send<void>(window, axo::objc::sel("release"));
    windows.clear();
    pool.reset();
    axo::standin::resetEvents();
    axo::standin::resetPasteboards();
    failOnWatchdogRecords();
    const long live = axo::standin::liveInstanceCountTotal();
    // Only growth over the baseline fails, so instances alive before the scope are tolerated; the
    // summary lists everything live now, not just the extras.
    if (live > liveAtStart) {
        std::string classes;
        for (const std::string& line : axo::standin::liveInstanceSummary())
            classes += "\n  " + line;
        ADD_FAILURE() << (live - liveAtStart) << " runtime instance(s) outlived the test; live now:" << classes;
    }
    for (const std::string& report : axo::standin::runtimeReports())
        ADD_FAILURE() << "runtime: " << report;
    axo::standin::clearRuntimeReports();
    axo::standin::resetModal();
    axo::standin::resetInput();
}

id StandinScope::hostWindow(const axo::standin::HostWindowOptions& options)
{
    windows.push_back(axo::standin::makeHostWindow(options));
    return windows.back();
}

id StandinScope::hostView(const axo::standin::HostWindowOptions& options)
{
    return axo::objc::send<id>(hostWindow(options), axo::objc::sel("contentView"));
}

void StandinScope::failOnWatchdogRecords()
{
    for (const axo::standin::WatchdogRecord& record : axo::standin::takeWatchdogRecords())
        ADD_FAILURE() << "input watchdog: " << record.message;
}

std::vector<int> windowPixelRGB(id window, int x, int y)
{
    size_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = axo::standin::windowPixelsRGBA(window, &width, &height);
    // Out-of-range coordinates give an empty vector. Pixels are four bytes each, row by row: at
    // width 10, pixel (2, 1) starts at byte (1*10+2)*4 = 48, and the fourth byte, alpha, is
    // dropped.
    if (x < 0 || y < 0 || size_t(x) >= width || size_t(y) >= height)
        return {};
    const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

} // namespace AxoTest
