#include "common/objc/Cocoa.h"
#include "tests/standin-objc/ObjcTestHelpers.h"

#include <AxoStandin/ObjC.h>
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using axo::objc::sel;
using axo::objc::send;
using axo::objc::sendSuper;
using axo::objc::sendVariadic;
using axo::standin::AutoreleasePoolScope;
using axo::standin::ObjCException;

namespace {

// Made during static initialisation, before the runtime first answered.
CFStringRef earlyConstant = CFSTR("made before the runtime");


// A run-time subclass of NSObject as the toolkits build one: a raw-pointer
// ivar, dealloc overridden and reaching the superclass's through the super
// form, a notification selector, an action taking a C++ pointer.
struct Recorder {
  // Counts dealloc calls that reached the override; stays 0 until the last release.
  int deallocs = 0;
  // Names of notifications delivered to notified:, in order of delivery.
  std::vector<std::string> notifications;
  // Last pointer handed to take:, compared by address to show it passed untouched.
  const void* passed = nullptr;
};

// Nil until SetUpTestSuite registers AxoRecorder; recorderDealloc needs it as the starting class
// for the super send.
Class recorderClass = Nil;

// Reads `_private` through the object's own class, so the result is whatever newRecorder stored
// there.
Recorder* recorderOf(id self) {
  return reinterpret_cast<Recorder*>(object_getIvar(self, class_getInstanceVariable(object_getClass(self), "_private")));
}
// A null Recorder only skips the count; the super call still runs, so NSObject's dealloc is
// reached either way.
void recorderDealloc(id self, SEL cmd) {
  if (Recorder* r = recorderOf(self)) ++r->deallocs;
  // Passing recorderClass, not the object's class, starts the lookup at its superclass and avoids
  // calling this override again.
  sendSuper<void>(recorderClass, self, cmd);
}
void recorderNotified(id self, SEL, id notification) {
  // Stores the notification's name as text so the order of deliveries can be compared as strings.
  recorderOf(self)->notifications.push_back(text(send<id>(notification, sel("name"))));
}
// Returns self so the performSelector:withObject: test can check the return value passes back too.
id recorderTake(id self, SEL, void* pointer) {
  recorderOf(self)->passed = pointer;
  return self;
}

class Foundation : public ::testing::Test {
 protected:
  // Builds and registers AxoRecorder once for the whole suite; the ivar and methods are added
  // before objc_registerClassPair.
  static void SetUpTestSuite() {
    AutoreleasePoolScope pool;
    recorderClass = objc_allocateClassPair(cls("NSObject"), "AxoRecorder", 0);
    // The ivar holds a pointer: size 8 with an alignment argument of 3, which the runtime takes as
    // log2 of 8 bytes.
    class_addIvar(recorderClass, "_private", 8, 3, "^v");
    class_addMethod(recorderClass, sel("dealloc"), reinterpret_cast<IMP>(&recorderDealloc), "v@:@:");
    class_addMethod(recorderClass, sel("notified:"), reinterpret_cast<IMP>(&recorderNotified), "v@:@:^:");
    class_addMethod(recorderClass, sel("take:"), reinterpret_cast<IMP>(&recorderTake), "^@:@:^:");
    objc_registerClassPair(recorderClass);
  }
  // Disposal is refused while instances live (see the disposal test), so a leaked recorder would
  // keep the class registered.
  static void TearDownTestSuite() { objc_disposeClassPair(recorderClass); }

  // The caller keeps ownership of record, which must outlive the object; the pointer is stored,
  // not retained, and the object starts with a count of 1.
  id newRecorder(Recorder* record) {
    id object = send<id>(send<id>(recorderClass, sel("alloc")), sel("init"));
    // object_setIvar takes an id, so the plain pointer is cast to one.
    object_setIvar(object, class_getInstanceVariable(recorderClass, "_private"), reinterpret_cast<id>(record));
    return object;
  }

  // Fails any test that leaves an AxoRecorder unreleased.
  void TearDown() override { EXPECT_EQ(axo::standin::liveInstanceCount(recorderClass), 0); }

  // Opened before each test body and closed after it; the nested-pool test expects depth 1 after
  // its drain because this pool is still open.
  AutoreleasePoolScope pool;
};

TEST_F(Foundation, ReleaseAndCFReleaseMeetInOneCountAndDeallocRunsThroughDispatch) {
  Recorder record;
  id object = newRecorder(&record);
  EXPECT_EQ(axo::standin::liveInstanceCount(recorderClass), 1);
  EXPECT_EQ(send<id>(object, sel("retain")), object);
  // retain lifts the count from 1 to 2, and CFGetRetainCount reads that same count.
  EXPECT_EQ(CFGetRetainCount(object), 2);
  // CFRelease brings it back to 1, so dealloc must not have run yet.
  CFRelease(object);
  EXPECT_EQ(record.deallocs, 0);
  // The last release, sent as a message, triggers dealloc through normal dispatch.
  send<void>(object, sel("release"));
  EXPECT_EQ(record.deallocs, 1) << "the override ran, and reached NSObject's through the super form";
  EXPECT_EQ(axo::standin::liveInstanceCount(recorderClass), 0);
}

TEST_F(Foundation, TheProtocolAnswersOnInstancesAndClassObjects) {
  Recorder record;
  id object = newRecorder(&record);
  EXPECT_TRUE(send<BOOL>(object, sel("respondsToSelector:"), sel("notified:")));
  EXPECT_FALSE(send<BOOL>(object, sel("respondsToSelector:"), sel("frame")));
  EXPECT_TRUE(send<BOOL>(recorderClass, sel("respondsToSelector:"), sel("alloc")));
  // notified: is an instance method, so the class object does not respond to it, while alloc does.
  EXPECT_FALSE(send<BOOL>(recorderClass, sel("respondsToSelector:"), sel("notified:")));
  EXPECT_TRUE(send<BOOL>(object, sel("isKindOfClass:"), cls("NSObject")));
  EXPECT_FALSE(send<BOOL>(object, sel("isKindOfClass:"), cls("NSString")));
  EXPECT_EQ(send<Class>(object, sel("class")), recorderClass);
  EXPECT_EQ(send<Class>(recorderClass, sel("class")), recorderClass);
  int cpp = 0;
  // The C++ pointer rides through as an id; take: returns self, so the send returns the object.
  EXPECT_EQ(send<id>(object, sel("performSelector:withObject:"), sel("take:"), reinterpret_cast<id>(&cpp)), object);
  EXPECT_EQ(record.passed, &cpp) << "the argument passes untouched";
  // A class returned through performSelector: comes back as an id and is compared in that form.
  EXPECT_EQ(send<id>(cls("NSObject"), sel("performSelector:"), sel("class")), asId(cls("NSObject")));
  EXPECT_TRUE(send<BOOL>(object, sel("isEqual:"), object));
  EXPECT_FALSE(send<BOOL>(object, sel("isEqual:"), nil));
  send<void>(object, sel("release"));
}

// Uses its own class, not AxoRecorder, so the refused disposal cannot disturb the suite's class.
TEST_F(Foundation, DisposingAClassWithALiveInstanceIsRefusedAndReported) {
  Class temporary = objc_allocateClassPair(cls("NSObject"), "AxoStillAlive", 0);
  objc_registerClassPair(temporary);
  id object = send<id>(send<id>(temporary, sel("alloc")), sel("init"));
  // Cleared first so the check after it sees only the report from this disposal.
  axo::standin::clearRuntimeReports();
  objc_disposeClassPair(temporary);
  // Refused: the class is still found by name.
  EXPECT_EQ(objc_lookUpClass("AxoStillAlive"), temporary) << "refused";
  ASSERT_EQ(axo::standin::runtimeReports().size(), 1u);
  EXPECT_NE(axo::standin::runtimeReports()[0].find("AxoStillAlive still has 1 live instance"), std::string::npos);
  // With the instance gone, the second disposal succeeds and the name lookup returns Nil.
  send<void>(object, sel("release"));
  objc_disposeClassPair(temporary);
  EXPECT_EQ(objc_lookUpClass("AxoStillAlive"), Nil);
  // Leaves no reports behind for later tests.
  axo::standin::clearRuntimeReports();
}

TEST_F(Foundation, AnAutoreleasedObjectLivesUntilItsPoolDrainsAndNestedPoolsDrainInnermostFirst) {
  Recorder outer, inner;
  {
    AutoreleasePoolScope outerPool;
    // Belongs to outerPool, the innermost pool open at this point.
    send<id>(newRecorder(&outer), sel("autorelease"));
    {
      AutoreleasePoolScope innerPool;
      send<id>(newRecorder(&inner), sel("autorelease"));
      EXPECT_EQ(inner.deallocs, 0);
    }
    // Closing innerPool released only its own object.
    EXPECT_EQ(inner.deallocs, 1);
    EXPECT_EQ(outer.deallocs, 0) << "not before its own pool drains";
  }
  EXPECT_EQ(outer.deallocs, 1);

  // Draining an outer pool drains the pools still inside it.
  Recorder skipped;
  // Made without scopes: outerPool, then a second pool inside it that is never drained directly.
  id outerPool = make("NSAutoreleasePool");
  make("NSAutoreleasePool");
  // Lands in the inner, unnamed pool.
  send<id>(newRecorder(&skipped), sel("autorelease"));
  // Draining outerPool also drains the pool still open inside it, which releases the recorder.
  send<void>(outerPool, sel("drain"));
  EXPECT_EQ(skipped.deallocs, 1);
  // Only the fixture's pool remains.
  EXPECT_EQ(axo::standin::autoreleasePoolDepth(), 1);
}

// A plain TEST with no fixture, so no pool is open when autorelease is sent.
TEST(FoundationDeathTest, AutoreleaseWithNoPoolFailsLoudly) {
  EXPECT_DEATH(send<id>(make("NSObject"), sel("autorelease")), "autorelease: no pool in place; an object of class NSObject leaks");
}

TEST_F(Foundation, BridgedObjectsAnswerTheirClassesAndShareTheirCount) {
  // A CF string messaged as an NSString and released with release.
  CFStringRef cf = CFStringCreateWithCString(nullptr, "h\xC3\xA9llo \xF0\x9D\x84\x9E", kCFStringEncodingUTF8);
  // Length counts UTF-16 units, not bytes or characters.
  EXPECT_EQ(send<NSUInteger>(cf, sel("length")), 8u) << "UTF-16 units: the clef takes two";
  EXPECT_EQ(send<unsigned short>(cf, sel("characterAtIndex:"), NSUInteger(1)), 0xE9);
  EXPECT_EQ(send<unsigned short>(cf, sel("characterAtIndex:"), NSUInteger(6)), 0xD834);
  // Index 8 equals the length, one past the last unit, so it throws.
  EXPECT_THROW(send<unsigned short>(cf, sel("characterAtIndex:"), NSUInteger(8)), ObjCException);
  EXPECT_STREQ(send<const char*>(cf, sel("UTF8String")), "h\xC3\xA9llo \xF0\x9D\x84\x9E");
  send<void>(cf, sel("release"));

  // An NSString released with CFRelease.
  const char bytes[] = "abc";
  id ns = send<id>(send<id>(cls("NSString"), sel("alloc")), sel("initWithBytes:length:encoding:"),
                   static_cast<const void*>(bytes), NSUInteger(3), NSUInteger(NSUTF8StringEncoding));
  // The NSString is read through a CF call and released with CFRelease, the reverse of the case
  // above.
  EXPECT_EQ(CFStringGetLength(reinterpret_cast<CFStringRef>(ns)), 3);
  CFRelease(ns);

  struct Case {
    CFTypeRef object;
    const char* className;
  };
  const int five = 5;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &five);
  CFArrayRef array = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, 0, 0, 0, 0, [](CFRunLoopTimerRef, void*) {}, nullptr);
  // earlyConstant, made during static initialisation, must still bridge to NSString.
  for (const Case& c : {Case{earlyConstant, "NSString"}, Case{number, "NSNumber"}, Case{kCFBooleanTrue, "NSNumber"},
                        Case{array, "NSArray"}, Case{timer, "__NSCFType"}}) {
    EXPECT_TRUE(send<BOOL>(c.object, sel("isKindOfClass:"), cls(c.className))) << c.className;
  }
  EXPECT_EQ(send<int>(number, sel("intValue")), 5);
  EXPECT_TRUE(send<BOOL>(kCFBooleanTrue, sel("boolValue")));
  // A CF type without a class of its own still sits in a Foundation collection.
  id list = make("NSMutableArray");
  // asId turns the CF reference into an id for the array.
  send<void>(list, sel("addObject:"), asId(timer));
  EXPECT_EQ(send<NSUInteger>(list, sel("count")), 1u);
  send<void>(list, sel("release"));
  // CF objects released with the release message rather than CFRelease.
  for (CFTypeRef object : {CFTypeRef(number), CFTypeRef(array), CFTypeRef(timer)}) send<void>(object, sel("release"));
}

TEST_F(Foundation, StringsFormatInsertSplitAndRefuseWhatThePlatformRefuses) {
  id base = str("Lattice_NSView");
  EXPECT_EQ(text(sendVariadic<id>(cls("NSString"), sel("stringWithFormat:"), str("%@_%d"), base, 2)),
            "Lattice_NSView_2");
  struct Format {
    const char* format;
    int value;
    const char* expected;
  };
  // Width and zero-padding flags: 3 with width 1 stays "3", with 02 becomes "03"; 12 with 03
  // becomes "012"; %% gives a literal percent sign.
  for (const Format& f : {Format{"%1d ", 3, "3 "}, Format{"%02d ", 3, "03 "}, Format{"%03d ", 12, "012 "},
                          Format{"%d%%", -4, "-4%"}}) {
    EXPECT_EQ(text(sendVariadic<id>(cls("NSString"), sel("stringWithFormat:"), str(f.format), f.value)), f.expected);
  }
  // A nil object under %@ prints as "(null)".
  EXPECT_EQ(text(sendVariadic<id>(cls("NSString"), sel("stringWithFormat:"), str("%@ %s %.2f %ld"), nil, "c",
                                  0.5, 7L)),
            "(null) c 0.50 7");

  id title = send<id>(cls("NSMutableString"), sel("stringWithString:"), str("Saw"));
  EXPECT_TRUE(send<BOOL>(title, sel("isKindOfClass:"), cls("NSMutableString")));
  send<void>(title, sel("insertString:atIndex:"), str("01 "), NSUInteger(0));
  send<void>(title, sel("appendString:"), str(" \xC3\xA9"));
  EXPECT_EQ(text(title), "01 Saw \xC3\xA9");
  // "01 " (3) plus "Saw" (3) plus " " and one UTF-16 unit for the appended character gives 8.
  EXPECT_EQ(send<NSUInteger>(title, sel("length")), 8u);
  // Index 9 is past the length of 8, so it throws; a nil append throws too.
  EXPECT_THROW(send<void>(title, sel("insertString:atIndex:"), str("x"), NSUInteger(9)), ObjCException);
  EXPECT_THROW(send<void>(title, sel("appendString:"), nil), ObjCException);
  // copy of a mutable string gives an immutable one with equal content.
  id frozen = send<id>(title, sel("copy"));
  EXPECT_FALSE(send<BOOL>(frozen, sel("isKindOfClass:"), cls("NSMutableString")));
  EXPECT_TRUE(send<BOOL>(frozen, sel("isEqualToString:"), title));
  send<void>(frozen, sel("release"));

  // Two separators in a row give an empty component, so three parts.
  id lines = send<id>(str("one\n\ntwo"), sel("componentsSeparatedByString:"), str("\n"));
  ASSERT_EQ(send<NSUInteger>(lines, sel("count")), 3u);
  EXPECT_EQ(text(send<id>(lines, sel("objectAtIndex:"), NSUInteger(0))), "one");
  EXPECT_EQ(text(send<id>(lines, sel("objectAtIndex:"), NSUInteger(1))), "");
  EXPECT_EQ(text(send<id>(lines, sel("objectAtIndex:"), NSUInteger(2))), "two");

  // str gives nil when the bytes are not valid UTF-8; initWithBytes: refuses the overlong form the
  // same way.
  EXPECT_EQ(str("bad \xC3\x28"), nil) << "invalid UTF-8";
  const char overlong[] = "\xC0\xAF";
  EXPECT_EQ(send<id>(send<id>(cls("NSString"), sel("alloc")), sel("initWithBytes:length:encoding:"),
                     static_cast<const void*>(overlong), NSUInteger(2), NSUInteger(NSUTF8StringEncoding)),
            nil);

  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // maxLength counts the terminator: 7 bytes plus the terminating zero need 8, so 7 fails.
  EXPECT_FALSE(send<BOOL>(str("1234567"), sel("getCString:maxLength:encoding:"), buffer, NSUInteger(7),
                          NSUInteger(NSUTF8StringEncoding)))
      << "one byte short of the terminator";
  // A failed call leaves the buffer as it was.
  EXPECT_EQ(std::string(buffer, 8), "########") << "nothing written";
  EXPECT_TRUE(send<BOOL>(str("1234567"), sel("getCString:maxLength:encoding:"), buffer, NSUInteger(8),
                         NSUInteger(NSUTF8StringEncoding)));
  EXPECT_STREQ(buffer, "1234567");
}

TEST_F(Foundation, AttributedStringsKeepTheirTextAndAttributes) {
  id font = str("a font");
  id attributes = send<id>(cls("NSDictionary"), sel("dictionaryWithObject:forKey:"), font, NSFontAttributeName);
  id line = send<id>(send<id>(cls("NSMutableAttributedString"), sel("alloc")), sel("initWithString:attributes:"),
                     str("first"), attributes);
  id more = send<id>(send<id>(cls("NSAttributedString"), sel("alloc")), sel("initWithString:attributes:"),
                     str("\nsecond"), attributes);
  send<void>(line, sel("appendAttributedString:"), more);
  EXPECT_EQ(text(send<id>(line, sel("string"))), "first\nsecond");
  // 5 units from "first" plus 7 from the second string gives 12.
  EXPECT_EQ(send<NSUInteger>(line, sel("length")), 12u);
  NSRange range{};
  // Both parts carry the same attributes, so the effective range at index 7 covers all 12 units.
  EXPECT_EQ(send<id>(line, sel("attribute:atIndex:effectiveRange:"), NSFontAttributeName, NSUInteger(7), &range), font);
  EXPECT_EQ(range.length, 12u);
  // Index 12 equals the length, so it throws.
  EXPECT_THROW(send<id>(line, sel("attributesAtIndex:effectiveRange:"), NSUInteger(12), &range), ObjCException);
  send<void>(more, sel("release"));
  send<void>(line, sel("release"));
}

TEST_F(Foundation, CollectionsNumbersDataAndURLs) {
  id a = str("a"), b = str("b");
  // arrayWithObjects: is nil-terminated and variadic, so it needs sendVariadic.
  id list = sendVariadic<id>(cls("NSArray"), sel("arrayWithObjects:"), a, b, nil);
  EXPECT_EQ(send<NSUInteger>(list, sel("count")), 2u);
  EXPECT_EQ(send<id>(list, sel("objectAtIndex:"), NSUInteger(1)), b);
  EXPECT_THROW(send<id>(list, sel("objectAtIndex:"), NSUInteger(2)), ObjCException);
  // arrayWithObjects:count: keeps the given order: b first.
  const id pair[] = {b, a};
  id counted = send<id>(cls("NSArray"), sel("arrayWithObjects:count:"), pair, NSUInteger(2));
  EXPECT_EQ(send<id>(counted, sel("objectAtIndex:"), NSUInteger(0)), b);
  EXPECT_EQ(send<NSUInteger>(send<id>(cls("NSArray"), sel("array")), sel("count")), 0u);
  id growing = send<id>(cls("NSMutableArray"), sel("array"));
  send<void>(growing, sel("addObject:"), a);
  // A nil element throws and is not added, so the count stays 1.
  EXPECT_THROW(send<void>(growing, sel("addObject:"), nil), ObjCException);
  EXPECT_EQ(send<NSUInteger>(growing, sel("count")), 1u);

  id keys[] = {str("k1"), str("k2")};
  id values[] = {send<id>(cls("NSNumber"), sel("numberWithInt:"), 7),
                 send<id>(cls("NSNumber"), sel("numberWithDouble:"), 2.5)};
  id table = send<id>(cls("NSDictionary"), sel("dictionaryWithObjects:forKeys:count:"), values, keys, NSUInteger(2));
  // str("k1") makes a new object, so a match shows lookup compares key content rather than
  // identity.
  EXPECT_EQ(send<int>(send<id>(table, sel("objectForKey:"), str("k1")), sel("intValue")), 7) << "keys by content";
  EXPECT_EQ(send<double>(send<id>(table, sel("objectForKey:"), str("k2")), sel("doubleValue")), 2.5);
  EXPECT_EQ(send<id>(table, sel("objectForKey:"), str("k3")), nil);

  const unsigned char bytes[] = {0, 1, 0xFF};
  id data = send<id>(cls("NSData"), sel("dataWithBytes:length:"), static_cast<const void*>(bytes), NSUInteger(3));
  EXPECT_EQ(send<NSUInteger>(data, sel("length")), 3u);
  EXPECT_EQ(std::memcmp(send<const void*>(data, sel("bytes")), bytes, 3), 0);

  id url = send<id>(cls("NSURL"), sel("fileURLWithPath:"), str("/tmp/some file.wav"));
  EXPECT_EQ(text(send<id>(url, sel("path"))), "/tmp/some file.wav");
}

TEST_F(Foundation, NotificationsReachUnretainedObserversUntilRemoved) {
  Recorder record;
  id observer = newRecorder(&record);
  id center = send<id>(cls("NSNotificationCenter"), sel("defaultCenter"));
  id sender = make("NSObject");
  // This registration matches only posts from sender; the next, with nil, matches any sender.
  send<void>(center, sel("addObserver:selector:name:object:"), observer, sel("notified:"),
             NSWindowDidBecomeKeyNotification, sender);
  send<void>(center, sel("addObserver:selector:name:object:"), observer, sel("notified:"),
             NSWindowDidResignKeyNotification, nil);
  // Still 1 after two registrations: the center keeps the observer without retaining it.
  EXPECT_EQ(CFGetRetainCount(observer), 1) << "not retained";

  // Of these three posts, the first matches the sender-specific registration and the third the
  // any-sender one; the second, with nil, matches neither.
  send<void>(center, sel("postNotificationName:object:"), NSWindowDidBecomeKeyNotification, sender);
  send<void>(center, sel("postNotificationName:object:"), NSWindowDidBecomeKeyNotification, nil);
  send<void>(center, sel("postNotificationName:object:"), NSWindowDidResignKeyNotification, sender);
  EXPECT_EQ(record.notifications,
            (std::vector<std::string>{"NSWindowDidBecomeKeyNotification", "NSWindowDidResignKeyNotification"}));

  // One call removes both registrations, so the later post reaches nothing.
  send<void>(center, sel("removeObserver:"), observer);
  send<void>(center, sel("postNotificationName:object:"), NSWindowDidResignKeyNotification, sender);
  EXPECT_EQ(record.notifications.size(), 2u) << "every registration removed";
  send<void>(observer, sel("release"));
  send<void>(sender, sel("release"));
}

}  // namespace
