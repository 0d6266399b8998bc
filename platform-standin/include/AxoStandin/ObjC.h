// The object runtime as tests and the harness see it: the exception a raise
// throws, live-instance counts, an autorelease-pool scope, what the runtime
// reported, and withdrawing a method from a class for one test.
#pragma once

#include <objc/runtime.h>

#include <exception>
#include <string>
#include <vector>

namespace axo::standin {

// What a raise throws (an unknown selector, misuse where the platform
// raises). Default visibility, so a typed catch in a module built with
// hidden visibility matches it; `catch (...)` catches it as a C++ caller on
// the platform catches an Objective-C exception.
class __attribute__((visibility("default"))) ObjCException : public std::exception {
 public:
  explicit ObjCException(std::string reason);
  ~ObjCException() override;
  const char* what() const noexcept override;
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Live instances of exactly this class (not its subclasses), and of every
// class together. Bridged Core Foundation objects are not counted here, nor
// the process-wide ones (NSApp, the default centre, cursors, named boards).
long liveInstanceCount(Class cls);
long liveInstanceCountTotal();

// Classes with live instances, as "name: count" lines (for a failure message).
std::vector<std::string> liveInstanceSummary();

// Problems the runtime reported without stopping (a disposal refused while
// instances or subclasses remain), in order; also printed on standard error.
std::vector<std::string> runtimeReports();
void clearRuntimeReports();

// An NSAutoreleasePool for the life of the object; drained at its end.
class AutoreleasePoolScope {
 public:
  AutoreleasePoolScope();
  ~AutoreleasePoolScope();
  AutoreleasePoolScope(const AutoreleasePoolScope&) = delete;
  AutoreleasePoolScope& operator=(const AutoreleasePoolScope&) = delete;

 private:
  id pool;
};

// Pools in place on the calling thread.
int autoreleasePoolDepth();

// Takes the class's own method for the selector away for the life of the
// object (instance method; pass the metaclass for a class method) and puts
// it back afterwards. Nothing happens when the class has no such method.
class MethodWithdrawal {
 public:
  MethodWithdrawal(Class cls, SEL selector);
  ~MethodWithdrawal();
  MethodWithdrawal(const MethodWithdrawal&) = delete;
  MethodWithdrawal& operator=(const MethodWithdrawal&) = delete;

 private:
  Class cls;
  SEL selector;
  IMP imp = nullptr;
  std::string types;
};

}  // namespace axo::standin
