/*
 * Tests the Objective-C runtime directly: how class pairs are allocated, registered, looked up and
 * disposed, class methods inherited and reached through the super form, selector interning,
 * instance-variable layout, raises for unknown selectors, zero answers from nil, struct and
 * variadic sends, withdrawn methods, classes from a loaded module, and a raise escaping a run-loop
 * timer. TestClass ties a pair's lifetime to a scope, and the free functions are method
 * implementations the tests install. Class methods go on the metaclass that metaOf gives, which is
 * why most sends here go to a Class.
 */
#include "common/objc/Cocoa.h"

#include <AxoStandin/ObjC.h>
#include <AxoStandin/RunLoop.h>
#include <AxoStandin/Clock.h>
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <dlfcn.h>
#include <string>

using axo::objc::sel;
using axo::objc::send;
using axo::objc::sendSuper;
using axo::objc::sendVariadic;
using axo::standin::ObjCException;

namespace {

// A Class is itself an object, so object_getClass on it answers its metaclass, where class methods
// live.
id asId(Class cls) { return reinterpret_cast<id>(cls); }
Class metaOf(Class cls) { return object_getClass(asId(cls)); }

// A root class pair that lives for one test.
struct TestClass {
  // Allocates without registering; a name already in use yields Nil, which the destructor skips.
  explicit TestClass(const char* name, Class superclass = Nil) : cls(objc_allocateClassPair(superclass, name, 0)) {}
  // Disposes whether or not the test registered the pair, so each name is free again for the next
  // test.
  ~TestClass() {
    if (cls != Nil) objc_disposeClassPair(cls);
  }
  Class cls;
};

int baseValue(id, SEL) { return 1; }
int derivedValue(id, SEL) { return 2; }
// Set by the test before the override runs, because the implementation has no other way to name
// the class whose superclass it searches.
Class derivedCls = Nil;
// The super send searches above the derived metaclass, so for AxoDerived it adds 10 to AxoBase's
// 1, giving 11.
int derivedPlusSuper(id self, SEL cmd) { return 10 + sendSuper<int>(metaOf(derivedCls), self, cmd); }

TEST(ObjCRuntime, ClassPairsRegisterLookUpAndFreeTheirNames) {
  Class first = objc_allocateClassPair(Nil, "AxoPairTest", 0);
  ASSERT_NE(first, Nil);
  EXPECT_EQ(objc_allocateClassPair(Nil, "AxoPairTest", 0), Nil) << "a name in use, even unregistered";
  EXPECT_EQ(objc_lookUpClass("AxoPairTest"), Nil) << "not found before registration";
  objc_registerClassPair(first);
  EXPECT_EQ(objc_lookUpClass("AxoPairTest"), first);
  EXPECT_EQ(objc_getClass("AxoPairTest"), first);
  EXPECT_STREQ(class_getName(first), "AxoPairTest");
  EXPECT_TRUE(class_isMetaClass(metaOf(first)));
  EXPECT_FALSE(class_isMetaClass(first));
  // Disposal unregisters the name: lookup fails, and a fresh pair can take the name again.
  objc_disposeClassPair(first);
  EXPECT_EQ(objc_lookUpClass("AxoPairTest"), Nil);
  Class again = objc_allocateClassPair(Nil, "AxoPairTest", 0);
  EXPECT_NE(again, Nil) << "the name is free after disposal";
  objc_disposeClassPair(again);
  // A null name finds nothing, and an empty name cannot be allocated.
  EXPECT_EQ(objc_lookUpClass(nullptr), Nil);
  EXPECT_EQ(objc_allocateClassPair(Nil, "", 0), Nil);
}

TEST(ObjCRuntime, ClassMethodsOverrideAndReachTheSuperclassThroughTheSuperForm) {
  TestClass base("AxoBase");
  ASSERT_NE(base.cls, Nil);
  // Class methods are added to the metaclass; a second add of the same selector fails and keeps
  // the first, as base's answer of 1 shows below.
  EXPECT_TRUE(class_addMethod(metaOf(base.cls), sel("value"), reinterpret_cast<IMP>(&baseValue), "i@:"));
  EXPECT_FALSE(class_addMethod(metaOf(base.cls), sel("value"), reinterpret_cast<IMP>(&derivedValue), "i@:"))
      << "the class itself has the selector";
  objc_registerClassPair(base.cls);
  {
    TestClass derived("AxoDerived", base.cls);
    derivedCls = derived.cls;
    EXPECT_EQ(class_getSuperclass(derived.cls), base.cls);
    EXPECT_EQ(class_getSuperclass(metaOf(derived.cls)), metaOf(base.cls));
    // The derived class inherits from its registered superclass even before it is registered
    // itself.
    EXPECT_EQ(send<int>(derived.cls, sel("value")), 1) << "inherited";
    EXPECT_TRUE(class_addMethod(metaOf(derived.cls), sel("value"), reinterpret_cast<IMP>(&derivedPlusSuper),
                                "@@:@:^:^:"))
        << "overriding the superclass's; the type string is not read";
    objc_registerClassPair(derived.cls);
    EXPECT_EQ(send<int>(derived.cls, sel("value")), 11);
    EXPECT_EQ(send<int>(base.cls, sel("value")), 1);
    EXPECT_TRUE(class_respondsToSelector(metaOf(derived.cls), sel("value")));
    EXPECT_FALSE(class_respondsToSelector(derived.cls, sel("value"))) << "a class method, not an instance method";
  }
}

// Interning means equal names give the same SEL, whatever buffer the name came from.
TEST(ObjCRuntime, SelectorsAreInterned) {
  std::string name = "insertNewline:";
  EXPECT_EQ(sel_registerName(name.c_str()), sel("insertNewline:"));
  EXPECT_NE(sel("insertNewline:"), sel("insertTab:"));
  EXPECT_STREQ(sel_getName(sel("insertTab:")), "insertTab:");
}

TEST(ObjCRuntime, IvarsArePlacedAfterTheSuperclassAndFoundThroughIt) {
  TestClass base("AxoIvarBase");
  // class_addIvar takes a size and the log2 of the alignment, so 3 asks for 8-byte alignment.
  EXPECT_TRUE(class_addIvar(base.cls, "_flag", 1, 0, "c"));
  EXPECT_TRUE(class_addIvar(base.cls, "_private", 8, 3, "^v"));
  EXPECT_FALSE(class_addIvar(base.cls, "_private", 8, 3, "^v")) << "one name once";
  objc_registerClassPair(base.cls);
  EXPECT_FALSE(class_addIvar(base.cls, "_late", 8, 3, "^v")) << "after registration";
  TestClass derived("AxoIvarDerived", base.cls);
  EXPECT_TRUE(class_addIvar(derived.cls, "_latticeframe", 8, 3, "^v"));
  objc_registerClassPair(derived.cls);

  Ivar flag = class_getInstanceVariable(base.cls, "_flag");
  Ivar inherited = class_getInstanceVariable(derived.cls, "_private");
  Ivar own = class_getInstanceVariable(derived.cls, "_latticeframe");
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(inherited, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(inherited, class_getInstanceVariable(base.cls, "_private"));
  // The pointer ivar after the one-byte flag is padded to an 8-byte boundary, and the derived
  // class's own ivar follows it 8 bytes on.
  EXPECT_EQ(ivar_getOffset(inherited) % 8, 0);
  EXPECT_GT(ivar_getOffset(inherited), ivar_getOffset(flag));
  EXPECT_EQ(ivar_getOffset(own), ivar_getOffset(inherited) + 8);
  EXPECT_EQ(class_getInstanceVariable(base.cls, "_latticeframe"), nullptr) << "not in the superclass";
  EXPECT_EQ(class_getInstanceVariable(derived.cls, "_missing"), nullptr);
  // Reading any ivar of nil answers nil.
  EXPECT_EQ(object_getIvar(nil, own), nil);
}

TEST(ObjCRuntime, AnUnknownSelectorRaisesNamingClassAndSelector) {
  TestClass cls("AxoSilent");
  objc_registerClassPair(cls.cls);
  try {
    // The reason marks a class receiver with +, then gives the class and the full selector.
    send<int>(cls.cls, sel("noSuchThing:"), 3);
    FAIL() << "no raise";
  } catch (const ObjCException& e) {
    EXPECT_EQ(e.reason(), "+[AxoSilent noSuchThing:]: unrecognized selector sent to class");
  }
  bool caught = false;
  try {
    // A struct-returning send raises the same way, and the raise is a C++ exception that any
    // handler catches.
    send<NSRect>(cls.cls, sel("frame"));
  } catch (...) {
    caught = true;
  }
  EXPECT_TRUE(caught) << "catch (...) catches it";
  EXPECT_FALSE(class_respondsToSelector(metaOf(cls.cls), sel("frame")));
}

TEST(ObjCRuntime, ANilReceiverAnswersZeroForEveryResultKind) {
  const id none = nil;
  EXPECT_EQ(send<id>(none, sel("anything")), nil);
  EXPECT_EQ(send<NSInteger>(none, sel("count")), 0);
  EXPECT_EQ(send<BOOL>(none, sel("isFlipped")), NO);
  EXPECT_EQ(send<double>(none, sel("alphaValue")), 0.0);
  const NSRect rect = send<NSRect>(none, sel("frame"));
  EXPECT_EQ(rect.origin.x, 0);
  EXPECT_EQ(rect.origin.y, 0);
  EXPECT_EQ(rect.size.width, 0);
  EXPECT_EQ(rect.size.height, 0);
  send<void>(none, sel("release"));
  // The super form and the variadic send also answer zero for nil.
  EXPECT_EQ(sendSuper<int>(Nil, none, sel("count")), 0);
  EXPECT_EQ(sendVariadic<id>(none, sel("stringWithFormat:"), none, 1), nil);
}

// A struct return, struct arguments and a variadic method through the typed send.
NSRect insetRect(id, SEL, NSRect rect, double by) {
  // Each edge moves in by the amount: {10,20,100,50} inset by 5 gives {15,25,90,40}.
  return NSRect{{rect.origin.x + by, rect.origin.y + by}, {rect.size.width - 2 * by, rect.size.height - 2 * by}};
}
long sumInts(id, SEL, int count, ...) {
  va_list args;
  va_start(args, count);
  long sum = 0;
  // Reads count ints after count, so for sum: with 3, 4, 5, 6 it adds 4 + 5 + 6 = 15.
  for (int i = 0; i < count; ++i) sum += va_arg(args, int);
  va_end(args);
  return sum;
}

TEST(ObjCRuntime, TypedSendPassesStructsAndVariadicArguments) {
  TestClass cls("AxoGeometry");
  // The type strings are left empty; the struct and double arguments below pass without them.
  class_addMethod(metaOf(cls.cls), sel("inset:by:"), reinterpret_cast<IMP>(&insetRect), "");
  class_addMethod(metaOf(cls.cls), sel("sum:"), reinterpret_cast<IMP>(&sumInts), "");
  objc_registerClassPair(cls.cls);
  const NSRect r = send<NSRect>(cls.cls, sel("inset:by:"), NSRect{{10, 20}, {100, 50}}, 5.0);
  EXPECT_EQ(r.origin.x, 15);
  EXPECT_EQ(r.origin.y, 25);
  EXPECT_EQ(r.size.width, 90);
  EXPECT_EQ(r.size.height, 40);
  // The first argument, 3, is the count, so only the three values after it are summed.
  EXPECT_EQ(sendVariadic<long>(cls.cls, sel("sum:"), 3, 4, 5, 6), 15);
}

TEST(ObjCRuntime, AWithdrawnClassMethodStopsRespondingAndRaisesUntilRestored) {
  TestClass cls("AxoWithdrawn");
  class_addMethod(metaOf(cls.cls), sel("value"), reinterpret_cast<IMP>(&baseValue), "");
  objc_registerClassPair(cls.cls);
  {
    // Hides the metaclass's method for this scope only; once the scope ends, value answers 1
    // again.
    axo::standin::MethodWithdrawal withdrawn(metaOf(cls.cls), sel("value"));
    EXPECT_FALSE(class_respondsToSelector(metaOf(cls.cls), sel("value")));
    EXPECT_THROW(send<int>(cls.cls, sel("value")), ObjCException);
  }
  EXPECT_EQ(send<int>(cls.cls, sel("value")), 1);
}

TEST(ObjCRuntime, AClassOfALoadedModuleIsFoundMessagedAndDisposedAtUnload) {
  // The class must not exist before loading, so finding it afterwards shows that the module
  // registered it.
  ASSERT_EQ(objc_lookUpClass("AxoModuleClass"), Nil);
  // Loading runs the module's constructors, which register the class.
  void* module = dlopen(OBJC_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  Class cls = objc_lookUpClass("AxoModuleClass");
  ASSERT_NE(cls, Nil);
  EXPECT_EQ(send<int>(cls, sel("answer")), 42);
  // Unloading runs the module's destructors, which dispose the class, so lookup fails again.
  dlclose(module);
  EXPECT_EQ(objc_lookUpClass("AxoModuleClass"), Nil);
}

// info carries the class from the timer context; the selector has no implementation, so the send
// raises inside the run loop's callout.
void raisingCallout(CFRunLoopTimerRef, void* info) {
  send<void>(static_cast<Class>(info), sel("neverImplemented"));
}

void runRaisingTimer() {
  // A virtual clock lets advance move time without waiting; the timer, due 0.001 from now, falls
  // within the advance.
  axo::standin::VirtualClockScope clock;
  Class cls = objc_allocateClassPair(Nil, "AxoTimerRaiser", 0);
  objc_registerClassPair(cls);
  // Only info is set; the retain, release and description callbacks are null.
  CFRunLoopTimerContext context{0, cls, nullptr, nullptr, nullptr};
  CFRunLoopTimerRef timer =
      CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 0.001, 0, 0, 0, &raisingCallout, &context);
  CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
  axo::standin::advance(2);
}

TEST(ObjCRuntimeDeathTest, ARaiseEscapingATimerCalloutIsAFaultThere) {
  // A death test, since the escaped raise ends the process; the pattern escapes + and the brackets
  // and requires the class and selector.
  EXPECT_DEATH(runRaisingTimer(), "timer callout: an exception escaped: \\+\\[AxoTimerRaiser neverImplemented\\]");
}

}  // namespace
