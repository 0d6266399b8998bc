// Registers "AxoModuleClass" (a root class with a class method answering 42)
// when loaded and disposes it when unloaded, as a bundle does.
#include <objc/runtime.h>

namespace {

Class moduleClass = Nil;

int answer(id, SEL) { return 42; }

__attribute__((constructor)) void registerModuleClass() {
  moduleClass = objc_allocateClassPair(Nil, "AxoModuleClass", 0);
  if (moduleClass == Nil) return;
  class_addMethod(object_getClass(reinterpret_cast<id>(moduleClass)), sel_registerName("answer"),
                  reinterpret_cast<IMP>(&answer), "i@:");
  objc_registerClassPair(moduleClass);
}

__attribute__((destructor)) void disposeModuleClass() {
  if (moduleClass != Nil) objc_disposeClassPair(moduleClass);
}

}  // namespace
