// CGL contexts as reference-counted objects holding a recursive lock.
#include <OpenGL/OpenGL.h>

#include <AxoStandin/CFRuntime.h>

#include <atomic>
#include <mutex>
#include <thread>

// Nested CGLLockContext calls on one thread nest instead of deadlocking, because the mutex is
// recursive; depth counts how many of those locks are still held, and owner names the thread
// holding them.
struct AxoCGLContext : AxoCFObject {
  // Destroying a context while its lock is still held is reported as a fault.
  ~AxoCGLContext() {
    if (depth != 0) AxoStandinFault("CGLReleaseContext", "the context is destroyed while locked");
  }
  std::recursive_mutex mutex;
  // Atomic because CGLUnlockContext reads it without holding the mutex.
  std::atomic<std::thread::id> owner{};
  int depth = 0;  // under mutex
};

namespace {

AxoCFClass contextClass = AxoCFCppClass<AxoCGLContext>("CGLContext");

}  // namespace

extern "C" {

CGLError CGLCreateContext(CGLPixelFormatObj, CGLContextObj, CGLContextObj* context) {
  if (context == nullptr) return kCGLBadContext;
  *context = AxoCFNew<AxoCGLContext>(contextClass);
  return kCGLNoError;
}

CGLContextObj CGLRetainContext(CGLContextObj context) {
  if (context == nullptr) return nullptr;
  CFRetain(context);
  return context;
}

void CGLReleaseContext(CGLContextObj context) {
  if (context != nullptr) CFRelease(context);
}

CGLError CGLLockContext(CGLContextObj context) {
  AxoCGLContext* typed = AxoCFCast<AxoCGLContext>(context, contextClass);
  if (typed == nullptr) return kCGLBadContext;
  typed->mutex.lock();
  typed->owner.store(std::this_thread::get_id());
  ++typed->depth;
  return kCGLNoError;
}

CGLError CGLUnlockContext(CGLContextObj context) {
  AxoCGLContext* typed = AxoCFCast<AxoCGLContext>(context, contextClass);
  if (typed == nullptr) return kCGLBadContext;
  // A thread that does not hold the lock gets kCGLBadState before the mutex is touched, so no
  // other thread can unlock it.
  if (typed->owner.load() != std::this_thread::get_id()) return kCGLBadState;
  // The owner is cleared only when the outermost lock is undone; for example, two locks and then
  // one unlock leave depth at 1 with the owner still set.
  if (--typed->depth == 0) typed->owner.store(std::thread::id());
  typed->mutex.unlock();
  return kCGLNoError;
}

}  // extern "C"
