// The root class, its protocol (shared with the plain class of CF types that
// have no class of their own), and autorelease pools nested per thread.
#include "foundation/FoundationInternal.h"

#include <AxoStandin/ObjC.h>

#include <cstdio>

namespace axo::standin::objc {

namespace {

// ---------------------------------------------------------------------------
// The NSObject protocol

id alloc(id self, SEL) {
  // The class method behind alloc: self is the class object, and allocateInstance makes an
  // instance of it.
  return allocateInstance(fromId<Class>(self));
}

id newObject(id self, SEL) {
  // new is alloc followed by init, both sent as messages, so a subclass's overrides apply.
  return send<id>(send<id>(self, sel("alloc")), sel("init"));
}

id init(id self, SEL) { return self; }

// Counts are kept by CF for every object, including plain NSObject instances, and retain answers
// the receiver itself.
id retain(id self, SEL) { return toId(CFRetain(self)); }

void release(id self, SEL) { CFRelease(self); }

NSUInteger retainCount(id self, SEL) { return NSUInteger(CFGetRetainCount(self)); }

id autoreleaseMethod(id self, SEL) { return autorelease(self); }

// Frees the instance directly. Classes with state release their references first and then send
// dealloc to the superclass, as the notification class does.
void dealloc(id self, SEL) { freeInstance(self); }

// A class object answers itself.
Class classMethod(id self, SEL) { return isClassObject(self) ? fromId<Class>(self) : object_getClass(self); }

// For a class object this is the class's own superclass; for an instance it is the superclass of
// the instance's class.
Class superclass(id self, SEL cmd) { return class_getSuperclass(classMethod(self, cmd)); }

// Asks whether the receiver's class is cls or inherits from it.
BOOL isKindOfClass(id self, SEL, Class cls) { return inheritsFrom(object_getClass(self), cls) ? YES : NO; }

BOOL isMemberOfClass(id self, SEL, Class cls) { return object_getClass(self) == cls ? YES : NO; }

BOOL respondsToSelector(id self, SEL, SEL selector) { return class_respondsToSelector(object_getClass(self), selector); }

// The register value, whatever the method returns; the argument untouched.
id performSelector(id self, SEL, SEL selector) { return send<id>(self, selector); }
id performSelectorWithObject(id self, SEL, SEL selector, id object) { return send<id>(self, selector, object); }
id performSelectorWithObjects(id self, SEL, SEL selector, id a, id b) { return send<id>(self, selector, a, b); }

// CFEqual decides, and nil is never equal to anything.
BOOL isEqual(id self, SEL, id other) { return other != nil && CFEqual(self, other) ? YES : NO; }

NSUInteger hash(id self, SEL) { return NSUInteger(CFHash(self)); }

id description(id self, SEL) {
  char text[128];
  std::snprintf(text, sizeof text, "<%s: %p>", class_getName(object_getClass(self)), static_cast<void*>(self));
  return autoreleasedString(text);
}

// One table serves both NSObject and __NSCFType, so CF objects without a class of their own answer
// the same basic messages.
const MethodDef protocolMethods[] = {{"init", imp(&init)},
          {"retain", imp(&retain)},
          {"release", imp(&release)},
          {"retainCount", imp(&retainCount)},
          {"autorelease", imp(&autoreleaseMethod)},
          {"dealloc", imp(&dealloc)},
          {"class", imp(&classMethod)},
          {"superclass", imp(&superclass)},
          {"isKindOfClass:", imp(&isKindOfClass)},
          {"isMemberOfClass:", imp(&isMemberOfClass)},
          {"respondsToSelector:", imp(&respondsToSelector)},
          {"performSelector:", imp(&performSelector)},
          {"performSelector:withObject:", imp(&performSelectorWithObject)},
          {"performSelector:withObject:withObject:", imp(&performSelectorWithObjects)},
          {"isEqual:", imp(&isEqual)},
          {"hash", imp(&hash)},
          {"description", imp(&description)}};

Class defineProtocolRoot(const char* name, std::initializer_list<MethodDef> classMethods) {
  // The class is a root, with no superclass. The protocol methods are added as instance methods
  // after allocation and before registration.
  Class cls = allocateClass(name, Nil, {}, classMethods);
  for (const MethodDef& m : protocolMethods) class_addMethod(cls, sel(m.selector), m.imp, "");
  objc_registerClassPair(cls);
  return cls;
}

// ---------------------------------------------------------------------------
// Autorelease pools

struct PoolFrame {
  // The pool object that owns this frame, and the objects autoreleased into it that await release.
  id pool;
  std::vector<id> objects;
};

// Never destroyed (see the registry): a thread's pools outlive its statics.
std::vector<PoolFrame>& poolStack() {
  // One vector per thread, made on the heap on first use and never deleted.
  static thread_local std::vector<PoolFrame>* stack = nullptr;
  if (stack == nullptr) stack = new std::vector<PoolFrame>();
  return *stack;
}

id poolInit(id self, SEL) {
  // init pushes a new frame, so this pool becomes the innermost on the thread that sent init.
  poolStack().push_back(PoolFrame{self, {}});
  return self;
}

// Releases what the pool and the pools inside it hold, innermost first; what
// a release autoreleases meanwhile joins the frame being drained.
void poolDrain(id self, SEL) {
  auto& stack = poolStack();
  size_t index = stack.size();
  while (index > 0 && stack[index - 1].pool != self) --index;
  if (index == 0) {
    AxoStandinFault("-[NSAutoreleasePool drain]", "the pool is not in place on this thread");
    return;
  }
  while (stack.size() >= index) {
    // The loop repeats because a release may autorelease more objects into the same frame, and
    // those are released before the frame is popped.
    while (!stack.back().objects.empty()) {
      std::vector<id> objects;
      objects.swap(stack.back().objects);
      for (id object : objects) CFRelease(object);
    }
    const id pool = stack.back().pool;
    stack.pop_back();
    // The pool is freed directly rather than through release, since release on a pool means drain.
    freeInstance(pool);
  }
}

// Pools cannot be retained or autoreleased; either message raises.
id poolRetain(id self, SEL cmd) { raise(methodName(self, cmd) + ": cannot retain an autorelease pool"); }
id poolAutorelease(id self, SEL cmd) { raise(methodName(self, cmd) + ": cannot autorelease an autorelease pool"); }

}  // namespace

id autorelease(id object) {
  // Nil passes through. With no pool in place, a fault is reported and the object is returned
  // still owned by no one.
  if (object == nil) return nil;
  auto& stack = poolStack();
  if (stack.empty()) {
    AxoStandinFault("autorelease", (std::string("no pool in place; an object of class ") +
                                    class_getName(object_getClass(object)) + " leaks")
                                       .c_str());
    return object;
  }
  // Objects always join the innermost frame of the calling thread.
  stack.back().objects.push_back(object);
  return object;
}

bool isKindOf(id object, Class cls) { return object != nil && inheritsFrom(object_getClass(object), cls); }

void raiseInvalidArgument(id receiver, SEL selector, const char* what) {
  raise(methodName(receiver, selector) + ": " + what);
}

void registerNSObject() {
  // NSObject gets alloc and new as class methods. __NSCFType gets no class methods, so its objects
  // come only from CF.
  foundation.object = defineProtocolRoot("NSObject", {{"alloc", imp(&alloc)}, {"new", imp(&newObject)}});
  foundation.cfType = defineProtocolRoot("__NSCFType", {});
  // release maps to drain, so releasing a pool drains it and every pool inside it.
  foundation.pool = defineClass("NSAutoreleasePool", foundation.object,
                                {{"init", imp(&poolInit)},
                                 {"drain", imp(&poolDrain)},
                                 {"release", imp(&poolDrain)},
                                 {"retain", imp(&poolRetain)},
                                 {"autorelease", imp(&poolAutorelease)}});
}

Class plainCFTypeClass() { return foundation.cfType; }

}  // namespace axo::standin::objc

namespace axo::standin {

// Creates a pool by message, as any caller would, and the destructor drains it at scope exit.
AutoreleasePoolScope::AutoreleasePoolScope()
    : pool(objc::send<id>(objc::send<id>(objc_getClass("NSAutoreleasePool"), objc::sel("alloc")), objc::sel("init"))) {}

AutoreleasePoolScope::~AutoreleasePoolScope() { objc::send<void>(pool, objc::sel("drain")); }

// The number of pools currently nested on the calling thread.
int autoreleasePoolDepth() { return int(objc::poolStack().size()); }

}  // namespace axo::standin
