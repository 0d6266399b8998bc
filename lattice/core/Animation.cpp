// Animation
//   clock ............... currentTimeMilliseconds
//   timing functions .... linear, power, interpolation
//   targets ............. alpha value, view size, exchange view
//   records ............. Animator::Animation
//   animator ............ add, remove, tick
//   shared timer ........ Timer
#include "lattice/core/Animation.h"

#include "lattice/core/CLatticeTimer.h"
#include "lattice/core/CViewContainer.h"

#include <mach/mach_time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Lattice {
namespace Animation {

// ---------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------
uint32 currentTimeMilliseconds()
{
    // The timebase is read once; a zero denominator falls back to 1/1 so the division below cannot
    // fail.
    static const mach_timebase_info_data_t timebase = [] {
        mach_timebase_info_data_t info = {1, 1};
        mach_timebase_info(&info);
        if (info.denom == 0)
            info = {1, 1};
        return info;
    }();
    // Ticks become nanoseconds through the timebase ratio, dividing by denom before multiplying by
    // numer.
    const uint64_t nanoseconds = mach_absolute_time() / timebase.denom * timebase.numer;
    // Computed in 64 bits; the millisecond count wraps at 32 bits.
    return uint32(nanoseconds / 1000000u);
}

// ---------------------------------------------------------------------------
// Timing functions
// ---------------------------------------------------------------------------
namespace {
// Clamps to [0, 1]; a NaN fails both comparisons and std::max then returns its first argument, so
// it becomes 0.
float limitedPosition(float position)
{
    if (position > 1.f)
        return 1.f;
    return std::max(0.f, position);
}
} // namespace

float LinearTimingFunction::position(uint32 milliseconds)
{
    // A zero length is done at its first tick, at the end position.
    if (length == 0)
        return 1.f;
    // E.g. length 200: 50 ms gives 0.25, and anything past 200 ms gives 1.
    return limitedPosition(float(milliseconds) / float(length));
}

float PowerTimingFunction::position(uint32 milliseconds)
{
    if (length == 0)
        return 1.f;
    const float fraction = float(milliseconds) / float(length);
    // The linear fraction raised to factor, e.g. factor 2 at 100 of 200 ms gives 0.25; past the
    // length a positive factor clamps to 1.
    return limitedPosition(float(std::pow(double(fraction), double(factor))));
}

InterpolationTimingFunction::InterpolationTimingFunction(uint32 length, float startPosition, float endPosition)
: TimingFunctionBase(length)
{
    // Points map a time to a position; the two ends are placed first.
    points.emplace(0u, startPosition);
    points.emplace(length, endPosition);
}

void InterpolationTimingFunction::addPoint(float fraction, float position)
{
    const uint32 time = uint32(fraction * float(length));
    // The fraction of the length is truncated to whole milliseconds; emplace keeps an existing
    // point, so a point at an already used time, such as fraction 0 or 1, is ignored.
    points.emplace(time, position);
}

float InterpolationTimingFunction::position(uint32 milliseconds)
{
    // Finds the end point the constructor placed; since that key exists, emplace inserts nothing.
    auto upper = points.emplace(length, 0.f).first;
    // Walks backward with upper always the point after the current one. E.g. points 0→0, 100→0.8,
    // 200→1 at 150 ms: 200 does not start the span, 100 does, giving 0.8 + 0.2 × 0.5 = 0.9.
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        if (point->first == milliseconds)
            return point->second;
        if (point->first <= milliseconds && milliseconds < upper->first) {
            const float fraction =
                float(milliseconds - point->first) / float(upper->first - point->first);
            return point->second + (upper->second - point->second) * fraction;
        }
        // point.base() refers one past the current point, so its predecessor is the current point,
        // which becomes the next span's upper end.
        upper = std::prev(point.base());
    }
    // No span holds times past the length, so they end at 1.
    return 1.f;
}

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------
AlphaValueAnimation::AlphaValueAnimation(float endValue, bool forceEndValueOnFinish)
: endValue(endValue), forceEndValueOnFinish(forceEndValueOnFinish)
{
}

void AlphaValueAnimation::animationStart(CView* view, IdStringPtr)
{
    // The start value is read when the animation starts, not when it is created.
    startValue = view->alphaValue();
}

void AlphaValueAnimation::animationTick(CView* view, IdStringPtr, float position)
{
    view->setAlphaValue(startValue + (endValue - startValue) * position);
}

void AlphaValueAnimation::animationFinished(CView* view, IdStringPtr, bool wasCanceled)
{
    // A finished run, or a cancel with forceEndValueOnFinish, lands exactly on the end value.
    if (!wasCanceled || forceEndValueOnFinish)
        view->setAlphaValue(endValue);
}

ViewSizeAnimation::ViewSizeAnimation(const CRect& newRect, bool forceEndValueOnFinish)
: newRect(newRect), forceEndValueOnFinish(forceEndValueOnFinish)
{
}

void ViewSizeAnimation::apply(CView* view, const CRect& rect)
{
    // Invalidated before and after the change so both the old and the new area are redrawn.
    view->invalidate();
    view->setViewSize(rect, true);
    view->setMouseArea(rect);
    view->invalidate();
}

void ViewSizeAnimation::animationStart(CView* view, IdStringPtr)
{
    startRect = view->viewSize();
}

void ViewSizeAnimation::animationTick(CView* view, IdStringPtr, float position)
{
    // Each edge is truncated to whole units, e.g. from 0 to 100 at position 0.255 the edge is 25;
    // an unchanged rect is not applied.
    const auto between = [position](CCoord from, CCoord to) { return std::trunc(from + (to - from) * position); };
    const CRect rect(between(startRect.left, newRect.left), between(startRect.top, newRect.top),
                     between(startRect.right, newRect.right), between(startRect.bottom, newRect.bottom));
    if (rect != view->viewSize())
        apply(view, rect);
}

void ViewSizeAnimation::animationFinished(CView* view, IdStringPtr, bool wasCanceled)
{
    // A cancel without forceEndValueOnFinish leaves the view where the last tick put it.
    if (wasCanceled && !forceEndValueOnFinish)
        return;
    if (view->viewSize() != newRect)
        apply(view, newRect);
}

ExchangeViewAnimation::ExchangeViewAnimation(CView* oldView, CView* newView, int32 style)
: newView(newView), viewToRemove(oldView), style(style)
{
    // Both views are held until the animation is destroyed; the new view joins the old view's
    // parent only when that parent is a CViewContainer.
    viewToRemove->retain();
    newView->retain();
    if (CViewContainer* const container = dynamic_cast<CViewContainer*>(viewToRemove->parentView()))
        container->addView(newView);
    // The new view's current alpha becomes the fade's target, and the view is hidden until the
    // animation starts.
    newViewAlphaValueEnd = newView->alphaValue();
    newView->setAlphaValue(0.f);
}

ExchangeViewAnimation::~ExchangeViewAnimation()
{
    viewToRemove->release();
    newView->release();
}

void ExchangeViewAnimation::animationStart(CView*, IdStringPtr)
{
    // A fade records the old view's alpha to fade from; the push styles show the new view at its
    // target alpha at once and move it instead.
    if (style == kAlphaValueFade)
        oldViewAlphaValueStart = viewToRemove->alphaValue();
    else
        newView->setAlphaValue(newViewAlphaValueEnd);
}

void ExchangeViewAnimation::animationTick(CView*, IdStringPtr, float position)
{
    const CRect& oldRect = viewToRemove->viewSize();
    CRect rect = newView->viewSize();
    const CCoord width = rect.getWidth();
    const CCoord height = rect.getHeight();
    switch (style) {
    case kAlphaValueFade:
        viewToRemove->setAlphaValue(oldViewAlphaValueStart - oldViewAlphaValueStart * position);
        newView->setAlphaValue(position * newViewAlphaValueEnd);
        return;
    case kPushInFromLeft:
        // E.g. width 200 at position 0.25: the new view's left edge is 150 left of the old view's
        // left edge, reaching it at position 1.
        rect.left = oldRect.left - (1. - position) * width;
        rect.right = rect.left + width;
        break;
    case kPushInFromRight:
        rect.left = oldRect.right - position * width;
        rect.right = rect.left + width;
        break;
    case kPushInFromTop:
        rect.top = oldRect.top - (1. - position) * height;
        rect.bottom = rect.top + height;
        break;
    case kPushInFromBottom:
        rect.top = oldRect.bottom - position * height;
        rect.bottom = rect.top + height;
        break;
    // An unknown style changes nothing.
    default:
        return;
    }
    newView->invalidate();
    newView->setViewSize(rect, true);
    newView->setMouseArea(rect);
    newView->invalidate();
}

void ExchangeViewAnimation::animationFinished(CView* view, IdStringPtr name, bool wasCanceled)
{
    // A cancelled exchange jumps to its end position before the old view is removed.
    if (wasCanceled)
        animationTick(view, name, 1.f);
    // The old view leaves its parent whether the run finished or was cancelled.
    if (CViewContainer* const container = dynamic_cast<CViewContainer*>(viewToRemove->parentView()))
        container->removeView(viewToRemove, true);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
Animator::Animation::Animation(CView* view, IdStringPtr name, IAnimationTarget* target,
                               ITimingFunction* timingFunction, CBaseObject* notificationObject)
: name(name ? name : ""),
  view(view),
  target(target),
  timingFunction(timingFunction),
  notificationObject(notificationObject)
{
    // The view and notification object are retained; target and timing function are owned and
    // disposed of in the destructor.
    if (view)
        view->retain();
    if (notificationObject)
        notificationObject->retain();
}

Animator::Animation::~Animation()
{
    if (notificationObject) {
        // The finished message goes out before the target and view are let go, so the receiver
        // still sees them.
        FinishedMessage message(view, name.c_str(), target);
        notificationObject->notify(&message, kMsgAnimationFinished);
        notificationObject->release();
    }
    // A target that is a CBaseObject is released; any other target is deleted.
    if (CBaseObject* const object = dynamic_cast<CBaseObject*>(target))
        object->release();
    else
        delete target;
    delete timingFunction;
    if (view)
        view->release();
}

// ---------------------------------------------------------------------------
// Animator
// ---------------------------------------------------------------------------
Animator::~Animator()
{
    // Leaving the timer first stops further ticks reaching an animator being destroyed; the list
    // is swapped out before its records are released.
    Timer::removeAnimator(this);
    std::vector<Animation*> records;
    records.swap(animations);
    for (Animation* record : records)
        record->release();
    // Records queued during a tick are still held by the list released above.
}

Animator::Animation* Animator::find(CView* view, IdStringPtr name) const
{
    const char* const wanted = name ? name : "";
    for (Animation* record : animations) {
        // Done records are skipped, so a record cancelled during a tick and awaiting removal is
        // never found or cancelled twice.
        if (record->view == view && record->name == wanted && !record->done)
            return record;
    }
    return nullptr;
}

void Animator::cancel(Animation* record)
{
    // done guards the single finished call, made with wasCanceled true.
    if (!record->done) {
        record->done = true;
        record->target->animationFinished(record->view, record->name.c_str(), true);
    }
    removeRecord(record);
}

void Animator::addAnimation(CView* view, IdStringPtr name, IAnimationTarget* target,
                            ITimingFunction* timingFunction, CBaseObject* notificationObject)
{
    // The first record registers the animator with the shared timer.
    if (animations.empty())
        Timer::addAnimator(this);
    // A running animation with the same view and name is cancelled before its replacement is
    // added.
    if (Animation* const previous = find(view, name))
        cancel(previous);
    animations.push_back(new Animation(view, name, target, timingFunction, notificationObject));
}

void Animator::removeAnimation(CView* view, IdStringPtr name)
{
    if (Animation* const record = find(view, name))
        cancel(record);
}

void Animator::removeAnimations(CView* view)
{
    size_t i = 0;
    while (i < animations.size()) {
        Animation* const record = animations[i];
        if (record->view != view || record->done) {
            ++i;
            continue;
        }
        cancel(record);
        // Outside a tick the record has left the list and the next one moved up.
        if (i < animations.size() && animations[i] == record)
            ++i;
    }
}

void Animator::removeRecord(Animation* record)
{
    // During a tick the record stays in the list, marked done, and is queued once; the outer tick
    // removes it.
    if (ticking) {
        if (std::find(removals.begin(), removals.end(), record) == removals.end())
            removals.push_back(record);
        return;
    }
    const auto first = std::find(animations.begin(), animations.end(), record);
    // A record not in the list is neither erased nor released.
    if (first == animations.end())
        return;
    animations.erase(std::remove(animations.begin(), animations.end(), record), animations.end());
    record->release();
}

size_t Animator::animationCount() const
{
    // Records still waiting for removal are done and not counted.
    return size_t(std::count_if(animations.begin(), animations.end(), [](const Animation* a) { return !a->done; }));
}

CMessageResult Animator::notify(CBaseObject*, IdStringPtr message)
{
    if (message != kMsgTimerFired)
        return kMessageUnknown;
    tick();
    return kMessageNotified;
}

void Animator::tick()
{
    // Held for the whole pass, since a target's callback may release this animator.
    retain();
    // A tick from inside a target's callback must not run the list twice.
    const bool outerTick = !ticking;
    ticking = true;
    const uint32 now = currentTimeMilliseconds();
    // Records appended during the pass are ticked in the same pass.
    for (size_t i = 0; i < animations.size(); ++i) {
        Animation* const record = animations[i];
        // Cancelled during this pass: no more ticks, and its one finished call is made.
        if (record->done)
            continue;
        // Keeps the record alive across its target's callbacks.
        record->retain();
        IdStringPtr const name = record->name.c_str();
        if (!record->started) {
            record->started = true;
            record->startTime = now;
            record->target->animationStart(record->view, name);
        }
        // The start may have cancelled it.
        const uint32 elapsed = now - record->startTime;
        // elapsed is unsigned, so it stays right across the 32-bit wrap: start 4294967290 and now
        // 10 give 16.
        if (!record->done) {
            const float position = record->timingFunction->position(elapsed);
            // A target hears a position only when it differs from the last one delivered.
            if (position != record->lastPosition) {
                record->target->animationTick(record->view, name, position);
                record->lastPosition = position;
            }
        }
        // Checked after the tick, so the final position reaches the target before
        // animationFinished.
        if (!record->done && record->timingFunction->isDone(elapsed)) {
            record->done = true;
            record->target->animationFinished(record->view, name, false);
            removeRecord(record);
        }
        record->release();
    }
    if (outerTick) {
        // ticking is cleared first so the queued records are really erased and released now; a
        // nested tick leaves this to the outer one.
        ticking = false;
        std::vector<Animation*> queued;
        queued.swap(removals);
        for (Animation* record : queued)
            removeRecord(record);
        // With no records left the animator unregisters from the timer.
        if (animations.empty())
            Timer::removeAnimator(this);
    }
    release();
}

// ---------------------------------------------------------------------------
// Shared timer
// ---------------------------------------------------------------------------
Timer* Timer::gTimer = nullptr;

Timer::Timer()
{
    // One platform timer fires every kFireTimeMs and calls notify, which passes the firing on to
    // each registered animator.
    timer = new CLatticeTimer(this, kFireTimeMs);
    timer->start();
}

Timer::~Timer()
{
    timer->release();
    // gTimer is cleared only if it still points at this timer.
    if (gTimer == this)
        gTimer = nullptr;
}

void Timer::addAnimator(Animator* animator)
{
    // The shared timer is created by the first animator that registers.
    if (!gTimer)
        gTimer = new Timer();
    // Registered again during the dispatch that was to unregister it: it stays.
    auto& pending = gTimer->removals;
    pending.erase(std::remove(pending.begin(), pending.end(), animator), pending.end());
    gTimer->animators.push_back(animator);
}

void Timer::removeAnimator(Animator* animator)
{
    Timer* const shared = gTimer;
    if (!shared)
        return;
    auto& list = shared->animators;
    if (shared->dispatching) {
        // The running pass skips the entry, so an animator destroyed during it is never called.
        std::replace(list.begin(), list.end(), animator, static_cast<Animator*>(nullptr));
        shared->removals.push_back(animator);
        return;
    }
    // Outside a dispatch the entry is erased together with any entries cleared earlier; when none
    // remain, the shared timer is released.
    list.erase(std::remove(list.begin(), list.end(), animator), list.end());
    list.erase(std::remove(list.begin(), list.end(), static_cast<Animator*>(nullptr)), list.end());
    if (list.empty()) {
        gTimer = nullptr;
        shared->release();
    }
}

CMessageResult Timer::notify(CBaseObject* sender, IdStringPtr message)
{
    if (message != kMsgTimerFired)
        return kMessageUnknown;
    // Held across the pass, since a removal inside it may release the last other reference.
    retain();
    dispatching = true;
    // Indexed because animators added during the pass are appended and called in the same pass;
    // cleared entries are skipped.
    for (size_t i = 0; i < animators.size(); ++i) {
        if (Animator* const animator = animators[i])
            animator->notify(sender, message);
    }
    dispatching = false;
    std::vector<Animator*> queued;
    queued.swap(removals);
    for (Animator* animator : queued)
        removeAnimator(animator);
    // Entries cleared during the pass whose removal was already applied.
    if (gTimer == this && !animators.empty()) {
        animators.erase(std::remove(animators.begin(), animators.end(), static_cast<Animator*>(nullptr)),
                        animators.end());
        if (animators.empty()) {
            gTimer = nullptr;
            release();
        }
    }
    // This release may destroy the timer if it was unregistered above.
    release();
    return kMessageNotified;
}

} // namespace Animation
} // namespace Lattice
