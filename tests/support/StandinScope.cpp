#include "tests/support/StandinScope.h"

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
    pool.reset();
    axo::standin::resetEvents();
    axo::standin::resetPasteboards();
    failOnWatchdogRecords();
    const long live = axo::standin::liveInstanceCountTotal();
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

void StandinScope::failOnWatchdogRecords()
{
    for (const axo::standin::WatchdogRecord& record : axo::standin::takeWatchdogRecords())
        ADD_FAILURE() << "input watchdog: " << record.message;
}

} // namespace AxoTest
