/*
 * Checks what AxoTest::StandinScope does when it ends: its pool drains autoreleased objects, and
 * an object still alive at that point, or a class disposed while it still has instances, is
 * reported as a nonfatal failure. EXPECT_NONFATAL_FAILURE runs each scope and matches the failure
 * text, and the leaked objects are released afterwards so that later tests stay unaffected.
 */
#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"
#include "tests/support/StandinScope.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using axo::objc::sel;
using axo::objc::send;

namespace {


TEST(StandinScopeObjects, DrainsItsPoolAndFailsOnInstancesThatOutliveIt) {
  Class nsObject = objc_getClass("NSObject");
  {
    AxoTest::StandinScope world;
    send<id>(make("NSObject"), sel("autorelease"));
    EXPECT_EQ(axo::standin::liveInstanceCount(nsObject), 1) << "alive until the scope's pool drains";
  }
  EXPECT_EQ(axo::standin::liveInstanceCount(nsObject), 0);

  id leaked = nil;
  EXPECT_NONFATAL_FAILURE(
      {
        AxoTest::StandinScope world;
        leaked = make("NSObject");
      },
      "1 runtime instance(s) outlived the test; live now:\n  NSObject: 1");
  send<void>(leaked, sel("release"));

  Class kept = objc_allocateClassPair(nsObject, "AxoKeptByAnInstance", 0);
  objc_registerClassPair(kept);
  id instance = send<id>(send<id>(kept, sel("alloc")), sel("init"));
  EXPECT_NONFATAL_FAILURE(
      {
        AxoTest::StandinScope world;
        testing::internal::CaptureStderr();
        objc_disposeClassPair(kept);
        testing::internal::GetCapturedStderr();
      },
      "runtime: objc_disposeClassPair: AxoKeptByAnInstance still has 1 live instance(s)");
  send<void>(instance, sel("release"));
  // Disposal succeeds once the last instance is gone.
  objc_disposeClassPair(kept);
}

}  // namespace
