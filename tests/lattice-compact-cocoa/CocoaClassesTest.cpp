/*
 * Covers two helpers: makeUniqueClass, which allocates a runtime class pair under a requested name
 * or, while that name is taken, the name with a counter suffix; and the by-name instance variable
 * accessors used with the shared latticeDealloc. The first test registers classes so their names
 * count as taken, then disposes of them. The second builds one class with a "_private" ivar and
 * one without, and checks reads, writes and dealloc on each.
 */
#include "lattice-compact/cocoa/CocoaClasses.h"
#include "tests/support/StandinScope.h"

#include "common/objc/Cocoa.h"

#include <AxoStandin/ObjC.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lattice;
using axo::objc::sel;
using axo::objc::send;

namespace {

// Registers the pair before the next makeUniqueClass call, so the runtime knows the name when the
// next one is chosen.
Class registered(Class cls)
{
    objc_registerClassPair(cls);
    return cls;
}

TEST(CompactClasses, TakenNamesGetTheNextCounter)
{
    Class nsView = objc_lookUpClass("NSView");
    std::vector<Class> made;
    for (const char* expected : {"Lattice_NSView", "Lattice_NSView_1", "Lattice_NSView_2"}) {
        Class cls = makeUniqueClass("Lattice_NSView", nsView);
        ASSERT_NE(cls, Nil);
        EXPECT_EQ(std::string(class_getName(cls)), expected);
        made.push_back(registered(cls));
    }
    for (Class cls : made)
        objc_disposeClassPair(cls);
    // Freed names are free again.
    Class again = makeUniqueClass("Lattice_NSView", nsView);
    EXPECT_EQ(std::string(class_getName(again)), "Lattice_NSView");
    objc_disposeClassPair(again);
}

// A class with "_private" deletes its record in the shared dealloc; one
// without reads as null and ignores writes. The sanitizer run sees a leak.
TEST(CompactClasses, InstanceVariablesByNameAndTheSharedDealloc)
{
    AxoTest::StandinScope scope;
    Class nsObject = objc_lookUpClass("NSObject");
    Class withRecord = makeUniqueClass("CompactRecordHolder", nsObject);
    class_addMethod(withRecord, sel("dealloc"), reinterpret_cast<IMP>(&latticeDealloc), "v@:@:");
    // Ivars can only be added before the class is registered. A size of 8 with log2 alignment 3
    // holds one pointer.
    class_addIvar(withRecord, "_private", 8, 3, "^v");
    registered(withRecord);
    Class plain = makeUniqueClass("CompactPlainView", objc_lookUpClass("NSView"));
    class_addMethod(plain, sel("dealloc"), reinterpret_cast<IMP>(&latticeDealloc), "v@:@:");
    class_addIvar(plain, "_latticeframe", 8, 3, "^v");
    registered(plain);

    id holder = send<id>(send<id>(withRecord, sel("alloc")), sel("init"));
    struct Record
    {
        void* menu;
        void* selected;
        long long item;
    };
    // The record is allocated with new. The release below runs latticeDealloc, which must dispose
    // of it for the live count to reach zero.
    setInstanceVariable(holder, "_private", new Record{nullptr, nullptr, 3});
    EXPECT_NE(getInstanceVariable(holder, "_private"), nullptr);
    send<void>(holder, sel("release"));
    EXPECT_EQ(axo::standin::liveInstanceCount(withRecord), 0);

    id view = send<id>(send<id>(plain, sel("alloc")), sel("init"));
    int marker = 0;
    setInstanceVariable(view, "_latticeframe", &marker);
    // CompactPlainView has no "_private" ivar, so this write must change nothing, and the read
    // below returns null.
    setInstanceVariable(view, "_private", &marker);
    EXPECT_EQ(getInstanceVariable(view, "_latticeframe"), &marker);
    EXPECT_EQ(getInstanceVariable(view, "_private"), nullptr);
    EXPECT_EQ(getInstanceVariable(nil, "_latticeframe"), nullptr);
    send<void>(view, sel("release"));
    EXPECT_EQ(axo::standin::liveInstanceCount(plain), 0);

    // Disposed only after every instance of both classes has been released.
    objc_disposeClassPair(withRecord);
    objc_disposeClassPair(plain);
}

} // namespace
