// The notification centre: observers are never retained; a post reaches the
// registrations that match its name and object, in the order they were
// made, skipping those removed by an earlier observer during the post.
#include "foundation/FoundationInternal.h"

#include <memory>

namespace axo::standin::objc {

namespace {

// The state each notification instance carries; dealloc releases both references.
struct NotificationState {
  id name = nil;    // retained
  id object = nil;  // retained
};
using Notification = NativeState<NotificationState>;

id notificationWithNameObject(id self, SEL, id name, id object) {
  id notification = send<id>(send<id>(self, sel("alloc")), sel("init"));
  // The name is copied and the object retained. For a mutable name string, copy gives a new
  // immutable string, so later edits to the caller's string do not reach the notification.
  Notification::of(notification).name = send<id>(name, sel("copy"));
  Notification::of(notification).object = send<id>(object, sel("retain"));
  return autorelease(notification);
}

// These answer the stored ids without retaining or autoreleasing them; they stay valid while the
// notification lives.
id notificationName(id self, SEL) { return Notification::of(self).name; }
id notificationObject(id self, SEL) { return Notification::of(self).object; }

void notificationDealloc(id self, SEL cmd) {
  // The state's references are released before dealloc passes up to the superclass, which frees
  // the instance and its state.
  send<void>(Notification::of(self).name, sel("release"));
  send<void>(Notification::of(self).object, sel("release"));
  sendSuper<void>(foundation.notification, self, cmd);
}

// Held through shared_ptr so a post's snapshot and the live list see the same removed flag for one
// registration.
struct Registration {
  id observer;  // not retained
  SEL selector;
  id name;      // retained; nil for every name
  id object;    // not retained; nil for every sender
  bool removed = false;
};

struct CenterState {
  std::vector<std::shared_ptr<Registration>> registrations;
};
using Center = NativeState<CenterState>;

// The centre is made once, on the first call, through a function-local static, which C++
// initialises only once even across threads. makePermanent is applied to it at that point.
id defaultCenter(id, SEL) {
  static id center = [] {
    id made = allocateInstance(foundation.notificationCenter);
    makePermanent(made);
    return made;
  }();
  return center;
}

void addObserver(id self, SEL cmd, id observer, SEL selector, id name, id object) {
  if (observer == nil || selector == nullptr) raiseInvalidArgument(self, cmd, "nil observer or selector");
  // Only the name is copied and kept; the observer and object are stored as plain ids. The same
  // observer may register more than once, and each registration is then called.
  auto registration = std::make_shared<Registration>(Registration{observer, selector, send<id>(name, sel("copy")), object});
  Center::of(self).registrations.push_back(registration);
}

void dropWhere(id self, bool (*matches)(const Registration&, id, id, id), id observer, id name, id object) {
  auto& list = Center::of(self).registrations;
  for (auto it = list.begin(); it != list.end();) {
    // Only this observer's registrations are tested, and matches narrows them by name and object.
    // Setting removed before erasing lets a post already in progress skip the entry through its
    // snapshot.
    if ((*it)->observer == observer && matches(**it, observer, name, object)) {
      (*it)->removed = true;
      send<void>((*it)->name, sel("release"));
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

void removeObserver(id self, SEL, id observer) {
  // Drops every registration of the observer, whatever its name or object.
  dropWhere(self, [](const Registration&, id, id, id) { return true; }, observer, nil, nil);
}

void removeObserverNameObject(id self, SEL, id observer, id name, id object) {
  dropWhere(
      self,
      [](const Registration& r, id, id n, id o) {
        // A nil name or object in the request matches any registration. A registration made with a
        // nil name is removed only by a request with a nil name.
        return (n == nil || (r.name != nil && send<BOOL>(r.name, sel("isEqual:"), n))) && (o == nil || r.object == o);
      },
      observer, name, object);
}

void postNotification(id self, SEL cmd, id notification) {
  if (notification == nil) raiseInvalidArgument(self, cmd, "nil notification");
  const id name = Notification::of(notification).name;
  const id object = Notification::of(notification).object;
  // Copying the list of shared pointers lets observers add or remove registrations during the
  // post. Registrations added meanwhile are not reached by this post.
  const auto snapshot = Center::of(self).registrations;
  for (const auto& r : snapshot) {
    if (r->removed) continue;
    // A nil name or object on the registration matches any notification.
    if (r->name != nil && !send<BOOL>(r->name, sel("isEqual:"), name)) continue;
    if (r->object != nil && r->object != object) continue;
    send<void>(r->observer, r->selector, notification);
  }
}

void postNotificationNameObject(id self, SEL cmd, id name, id object) {
  if (name == nil) raiseInvalidArgument(self, cmd, "nil name");
  // The notification is made with one count and not autoreleased, so the post needs no pool. It is
  // released after every matching observer has run.
  id notification = send<id>(send<id>(toId(foundation.notification), sel("alloc")), sel("init"));
  Notification::of(notification).name = send<id>(name, sel("copy"));
  Notification::of(notification).object = send<id>(object, sel("retain"));
  postNotification(self, cmd, notification);
  send<void>(notification, sel("release"));
}

}  // namespace

void registerNotifications() {
  foundation.notification = allocateClass("NSNotification", foundation.object,
                                          {{"name", imp(&notificationName)},
                                           {"object", imp(&notificationObject)},
                                           {"dealloc", imp(&notificationDealloc)}},
                                          {{"notificationWithName:object:", imp(&notificationWithNameObject)}});
  Notification::add(foundation.notification);
  objc_registerClassPair(foundation.notification);

  foundation.notificationCenter =
      allocateClass("NSNotificationCenter", foundation.object,
                    {{"addObserver:selector:name:object:", imp(&addObserver)},
                     {"removeObserver:", imp(&removeObserver)},
                     {"removeObserver:name:object:", imp(&removeObserverNameObject)},
                     {"postNotification:", imp(&postNotification)},
                     {"postNotificationName:object:", imp(&postNotificationNameObject)}},
                    {{"defaultCenter", imp(&defaultCenter)}});
  Center::add(foundation.notificationCenter);
  objc_registerClassPair(foundation.notificationCenter);
}

}  // namespace axo::standin::objc
