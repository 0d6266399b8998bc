/*
 * These tests cover CBaseObject's reference counting and its default answers, and IDependency's
 * broadcasting to dependents. Receiver records each sender and message, appends itself to a shared
 * log so the order across receivers can be seen, and can remove dependents while a broadcast is
 * running. Broadcaster inherits both bases, so it appears as the sender; PlainBroadcaster has only
 * IDependency, so the sender arrives as null. The two message pointers point into one array, which
 * fixes their relative order for checking deferred delivery.
 */
#include "lattice/core/CBaseObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lattice;

namespace {

// This is a global, so each test that reads it resets it first.
int gDestroyed = 0;

struct Counted : CBaseObject
{
    ~Counted() override { ++gDestroyed; }
};

struct Receiver : CBaseObject
{
    struct Heard
    {
        CBaseObject* sender;
        IdStringPtr message;
    };
    std::vector<Heard> heard;
    std::vector<Receiver*>* log = nullptr;
    IDependency* removeOnNotify = nullptr;   // removes this receiver from it
    CBaseObject* alsoRemove = nullptr;       // and this other dependent

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        heard.push_back({sender, message});
        if (log)
            log->push_back(this);
        // Removing dependents from inside notify changes the list while changed() is still walking
        // it; the test at the end relies on this.
        if (removeOnNotify) {
            removeOnNotify->removeDependent(this);
            if (alsoRemove)
                removeOnNotify->removeDependent(alsoRemove);
        }
        return kMessageNotified;
    }
};

struct Broadcaster : CBaseObject, IDependency
{
};

struct PlainBroadcaster : IDependency
{
};

// Two messages whose pointer order is known regardless of where the linker puts them.
const char kMessageText[] = "AB";
IdStringPtr const kLowMessage = &kMessageText[0];
IdStringPtr const kHighMessage = &kMessageText[1];

} // namespace

// A new object starts at 1 and retain makes 2. release returns the count left after it, so it
// returns 1 here. The final release destroys the object, and the pointer is not touched after
// that.
TEST(BaseObject, ReferenceCountingKeepsTheObjectUntilTheLastRelease)
{
    gDestroyed = 0;
    Counted* const object = new Counted();
    EXPECT_EQ(object->referenceCount(), 1);
    object->retain();
    EXPECT_EQ(object->release(), 1);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(object->referenceCount(), 1);
    object->release();
    EXPECT_EQ(gDestroyed, 1);
}

TEST(BaseObject, DefaultAnswers)
{
    // A plain CBaseObject answers kMessageUnknown to every message and clones to null. Its
    // class-name match is exact and case-sensitive, and false for null.
    CBaseObject object;
    for (IdStringPtr message : {kMsgNewFocusView, kMsgViewSizeChanged, kMsgTimerFired, kMsgCheckIfViewContainer})
        EXPECT_EQ(object.notify(nullptr, message), kMessageUnknown);
    EXPECT_EQ(object.clone(), nullptr);
    EXPECT_TRUE(object.matchesClassName("CBaseObject"));
    EXPECT_FALSE(object.matchesClassName("cbaseobject"));
    EXPECT_FALSE(object.matchesClassName(nullptr));
}

// Each constant is compared as text and must hold the listed string. kMsgTimerFired is the one
// whose text differs from its identifier. Every pair of constants must also be distinct pointers.
TEST(BaseObject, MessagesAreDistinctConstantsWithTheirTexts)
{
    const std::vector<std::pair<IdStringPtr, std::string>> messages = {
        {kMsgNewFocusView, "kMsgNewFocusView"},         {kMsgOldFocusView, "kMsgOldFocusView"},
        {kMsgViewSizeChanged, "kMsgViewSizeChanged"},   {kMsgTimerFired, "timer fired"},
        {kMsgAnimationFinished, "kMsgAnimationFinished"}, {kMsgCheckIfViewContainer, "kMsgCheckIfViewContainer"},
    };
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].second, messages[i].first);
        for (size_t j = i + 1; j < messages.size(); ++j)
            EXPECT_NE(messages[i].first, messages[j].first);
    }
}

// Duplicates are kept and notified in the order they were added. removeDependent drops every entry
// of that dependent, and removing one that is absent changes nothing.
TEST(Dependency, DependentsHearEveryChangeInOrderWithTheBroadcasterAsSender)
{
    Broadcaster broadcaster;
    Receiver first, second;
    std::vector<Receiver*> order;
    first.log = &order;
    second.log = &order;
    broadcaster.addDependent(&first);
    broadcaster.addDependent(&second);
    broadcaster.addDependent(&first);   // twice: told twice

    broadcaster.changed(kLowMessage);
    EXPECT_EQ(order, (std::vector<Receiver*>{&first, &second, &first}));
    ASSERT_EQ(first.heard.size(), 2u);
    EXPECT_EQ(first.heard[0].sender, &broadcaster);
    EXPECT_EQ(first.heard[0].message, kLowMessage);

    broadcaster.removeDependent(&first);   // every entry
    order.clear();
    broadcaster.changed(kHighMessage);
    EXPECT_EQ(order, (std::vector<Receiver*>{&second}));
    broadcaster.removeDependent(&first);   // absent: nothing
    EXPECT_EQ(broadcaster.dependentCount(), 1u);
}

TEST(Dependency, BroadcasterWithoutBaseObjectSendsNullSender)
{
    PlainBroadcaster broadcaster;
    Receiver receiver;
    broadcaster.addDependent(&receiver);
    broadcaster.changed(kLowMessage);
    ASSERT_EQ(receiver.heard.size(), 1u);
    EXPECT_EQ(receiver.heard[0].sender, nullptr);
}

// deferChanges counts nesting levels. While the count is nonzero, messages are collected as a set:
// kHighMessage sent twice goes out once. The set is flushed in ascending pointer order when the
// outermost level ends, so the low message comes first.
TEST(Dependency, DeferredMessagesGoOutOnceInPointerOrderAtTheOutermostEnd)
{
    Broadcaster broadcaster;
    Receiver receiver;
    broadcaster.addDependent(&receiver);
    broadcaster.deferChanges(true);
    broadcaster.deferChanges(true);
    broadcaster.changed(kHighMessage);
    broadcaster.changed(kLowMessage);
    broadcaster.changed(kHighMessage);
    // The count is still 1 here, so nothing goes out yet.
    broadcaster.deferChanges(false);
    EXPECT_TRUE(receiver.heard.empty());
    broadcaster.deferChanges(false);
    ASSERT_EQ(receiver.heard.size(), 2u);
    EXPECT_EQ(receiver.heard[0].message, kLowMessage);
    EXPECT_EQ(receiver.heard[1].message, kHighMessage);

    // The record was cleared: another round sends nothing twice.
    receiver.heard.clear();
    broadcaster.deferChanges(true);
    broadcaster.deferChanges(false);
    EXPECT_TRUE(receiver.heard.empty());
}

// A change made while there are no dependents leaves no record behind, so a later defer round has
// nothing to deliver.
TEST(Dependency, ChangedWithoutDependentsRecordsNothing)
{
    Broadcaster broadcaster;
    broadcaster.changed(kLowMessage);
    Receiver receiver;
    broadcaster.addDependent(&receiver);
    broadcaster.deferChanges(true);
    broadcaster.deferChanges(false);
    EXPECT_TRUE(receiver.heard.empty());
}

// Starting from 0, deferChanges(false) takes the level to -1, and kLowMessage is held. Counting
// back up to 0 with true does not flush, so kLowMessage is never delivered, while a later change
// goes straight out.
TEST(Dependency, UnbalancedDeferralHoldsMessagesUntilTheCounterIsBackAtZero)
{
    Broadcaster broadcaster;
    Receiver receiver;
    broadcaster.addDependent(&receiver);
    broadcaster.deferChanges(false);   // -1
    broadcaster.changed(kLowMessage);
    EXPECT_TRUE(receiver.heard.empty());
    broadcaster.deferChanges(true);    // 0 again by counting up: nothing is flushed
    EXPECT_EQ(broadcaster.deferLevel(), 0);
    broadcaster.changed(kHighMessage);
    ASSERT_EQ(receiver.heard.size(), 1u);
    EXPECT_EQ(receiver.heard[0].message, kHighMessage);
}

// During the first broadcast the log shows first and second but not third: the dependent removed
// mid-walk is skipped, and the walk carries on without error. Afterwards only second remains
// registered.
TEST(Dependency, DependentsRemovedDuringABroadcastAreSkippedSafely)
{
    Broadcaster broadcaster;
    Receiver first, second, third;
    std::vector<Receiver*> order;
    for (Receiver* r : {&first, &second, &third}) {
        r->log = &order;
        broadcaster.addDependent(r);
    }
    // The first removes itself and the not yet told third one.
    first.removeOnNotify = &broadcaster;
    first.alsoRemove = &third;

    broadcaster.changed(kLowMessage);
    EXPECT_EQ(order, (std::vector<Receiver*>{&first, &second}));
    EXPECT_EQ(broadcaster.dependentCount(), 1u);

    order.clear();
    broadcaster.changed(kHighMessage);
    EXPECT_EQ(order, (std::vector<Receiver*>{&second}));
}
