/*
 * Exercises the object runtime's reference counting, type identity, equality and hashing, immortal
 * objects, runtime-class pointers and null-argument deaths through the CoreFoundation calls. Each
 * test makes Thing objects with AxoCFNew under a registered AxoCFClass and hands them back through
 * CFRelease. The shared destroyedThings counter shows when and how often the Thing destructor ran,
 * so tests that read it reset it first.
 */
#include <AxoStandin/CFRuntime.h>
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

namespace {

// Counts ~Thing runs for the whole executable; a test must set it to 0 before relying on its
// value.
int destroyedThings = 0;

struct Thing : AxoCFObject {
  explicit Thing(int v) : value(v) {}
  ~Thing() { ++destroyedThings; }
  int value;
};

Boolean thingsEqual(CFTypeRef a, CFTypeRef b) {
  return static_cast<const Thing*>(a)->value == static_cast<const Thing*>(b)->value;
}
CFHashCode thingHash(CFTypeRef a) { return CFHashCode(static_cast<const Thing*>(a)->value); }

// Registered with equality and hash callbacks, so CFEqual and CFHash compare the value field;
// otherClass gets neither, yet CFEqual(other, other) below must still hold.
AxoCFClass thingClass = AxoCFCppClass<Thing>("Thing", &thingsEqual, &thingHash);
AxoCFClass otherClass = AxoCFCppClass<Thing>("Other");

TEST(CFRuntime, CountReachesZeroAndDestroysOnce) {
  destroyedThings = 0;
  Thing* thing = AxoCFNew<Thing>(thingClass, 7);
  EXPECT_EQ(CFGetRetainCount(thing), 1);
  EXPECT_EQ(CFRetain(thing), thing);
  EXPECT_EQ(CFGetRetainCount(thing), 2);
  // Count goes from 2 to 1 here, so nothing is destroyed yet.
  CFRelease(thing);
  EXPECT_EQ(destroyedThings, 0);
  // The second release brings the count from 1 to 0, which must run ~Thing exactly once.
  CFRelease(thing);
  EXPECT_EQ(destroyedThings, 1);
}

TEST(CFRuntime, TypesEqualityAndHash) {
  Thing* a = AxoCFNew<Thing>(thingClass, 3);
  Thing* b = AxoCFNew<Thing>(thingClass, 3);
  Thing* c = AxoCFNew<Thing>(thingClass, 4);
  Thing* other = AxoCFNew<Thing>(otherClass, 3);
  EXPECT_NE(CFGetTypeID(a), 0u);
  EXPECT_EQ(CFGetTypeID(a), CFGetTypeID(c));
  EXPECT_NE(CFGetTypeID(a), CFGetTypeID(other));
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_FALSE(CFEqual(a, c));
  EXPECT_FALSE(CFEqual(a, other));  // different types are never equal
  EXPECT_TRUE(CFEqual(other, other));
  EXPECT_EQ(CFHash(a), CFHash(b));
  EXPECT_EQ(AxoCFCast<Thing>(a, thingClass), a);
  // A cast checks the object's class, so an object of otherClass or a null pointer gives nullptr
  // rather than a reinterpreted pointer.
  EXPECT_EQ(AxoCFCast<Thing>(other, thingClass), nullptr);
  EXPECT_EQ(AxoCFCast<Thing>(nullptr, thingClass), nullptr);
  for (Thing* t : {a, b, c, other}) CFRelease(t);
}

TEST(CFRuntime, ImmortalObjectsIgnoreRetainAndRelease) {
  destroyedThings = 0;
  Thing* thing = AxoCFNew<Thing>(thingClass, 1);
  // From here retain and release leave the count at or above kAxoCFImmortalCount, so the two
  // releases below never reach zero and the object must be destroyed by hand.
  AxoCFMakeImmortal(thing);
  CFRetain(thing);
  CFRelease(thing);
  CFRelease(thing);
  EXPECT_EQ(destroyedThings, 0);
  EXPECT_GE(CFGetRetainCount(thing), kAxoCFImmortalCount);
  AxoCFDestroyCpp<Thing>(thing);  // the test owns the memory
}

TEST(CFRuntime, RuntimeClassIsTheFirstFieldAndFollowsTheType) {
  static AxoCFClass bridged = AxoCFCppClass<Thing>("Bridged");
  // Only the address of this local is compared; its int value is never read.
  int runtimeClassStandIn = 0;
  Thing* before = AxoCFNew<Thing>(bridged, 1);
  // Set after `before` exists: AxoCFRuntimeClassOf(before) must still report the new pointer,
  // while `after` also stores it in its first pointer-sized word, and AxoCFClassOf keeps returning
  // the AxoCFClass itself.
  AxoCFSetRuntimeClass(&bridged, &runtimeClassStandIn);
  Thing* after = AxoCFNew<Thing>(bridged, 2);
  EXPECT_EQ(*reinterpret_cast<void**>(after), &runtimeClassStandIn);
  EXPECT_EQ(AxoCFRuntimeClassOf(before), &runtimeClassStandIn);
  EXPECT_EQ(AxoCFRuntimeClassOf(after), &runtimeClassStandIn);
  EXPECT_EQ(AxoCFClassOf(after), &bridged);
  CFRelease(before);
  CFRelease(after);
}

TEST(CFRuntimeDeath, MisuseFailsLoudly) {
  // Each null call must abort with a message naming the call; EXPECT_DEATH runs it in a child
  // process and matches that text.
  EXPECT_DEATH(CFRelease(nullptr), "CFRelease: NULL object");
  EXPECT_DEATH(CFRetain(nullptr), "CFRetain: NULL object");
}

}  // namespace
