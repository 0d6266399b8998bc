// View animations: one animator per frame holds the running animations of
// that frame's views; one process-wide 16 ms timer drives every animator;
// targets apply a position 0..1 to a view; timing functions map the
// milliseconds since the start to a position and say when it is done.
//
// An animation is named by its view and a text; starting another with the
// same view and name cancels the first. Removals asked for while a tick or a
// dispatch runs are deferred to its end, so targets and notification objects
// may add, remove or destroy freely from inside their callbacks.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <map>
#include <string>
#include <vector>

namespace Lattice {

class CLatticeTimer;
class CView;

namespace Animation {

// Milliseconds of the host's monotonic clock, wrapping as an unsigned 32-bit value.
uint32 currentTimeMilliseconds();

class IAnimationTarget
{
public:
    virtual ~IAnimationTarget() = default;
    // The first tick.
    virtual void animationStart(CView* view, IdStringPtr name) = 0;
    // Only when the position changed; normally 0..1.
    virtual void animationTick(CView* view, IdStringPtr name, float position) = 0;
    // Once; `wasCanceled` when removed before the timing function was done.
    virtual void animationFinished(CView* view, IdStringPtr name, bool wasCanceled) = 0;
};

class ITimingFunction
{
public:
    virtual ~ITimingFunction() = default;
    virtual float position(uint32 milliseconds) = 0;
    virtual bool isDone(uint32 milliseconds) = 0;
};

class TimingFunctionBase : public ITimingFunction
{
public:
    explicit TimingFunctionBase(uint32 length) : length(length) {}
    // At least the length has passed.
    bool isDone(uint32 milliseconds) override { return milliseconds >= length; }
    uint32 getLength() const { return length; }

protected:
    uint32 length;   // ms
};

class LinearTimingFunction : public TimingFunctionBase
{
public:
    explicit LinearTimingFunction(uint32 length) : TimingFunctionBase(length) {}
    // elapsed / length, limited to 0..1; 1 for a length of 0.
    float position(uint32 milliseconds) override;
};

class PowerTimingFunction : public TimingFunctionBase
{
public:
    PowerTimingFunction(uint32 length, float factor) : TimingFunctionBase(length), factor(factor) {}
    // (elapsed / length) ^ factor, limited to 0..1; 1 for a length of 0.
    float position(uint32 milliseconds) override;

private:
    float factor;
};

class InterpolationTimingFunction : public TimingFunctionBase
{
public:
    // With the points (0, start) and (length, end).
    InterpolationTimingFunction(uint32 length, float startPosition = 0.f, float endPosition = 1.f);
    // A point at fraction x length ms (truncated); an existing time keeps its first position.
    void addPoint(float fraction, float position);
    // Linear between the neighbouring points; 1 beyond the last point.
    float position(uint32 milliseconds) override;

    const std::map<uint32, float>& getPoints() const { return points; }

private:
    std::map<uint32, float> points;   // ms -> position
};

// The view's alpha from its value at the start to `endValue`.
class AlphaValueAnimation : public IAnimationTarget, public CBaseObject
{
public:
    AlphaValueAnimation(float endValue, bool forceEndValueOnFinish = false);
    void animationStart(CView* view, IdStringPtr name) override;
    void animationTick(CView* view, IdStringPtr name, float position) override;
    // Sets the end value unless cancelled without force.
    void animationFinished(CView* view, IdStringPtr name, bool wasCanceled) override;

private:
    float startValue = 0.f;
    float endValue;
    bool forceEndValueOnFinish;
};

// The view's size and mouse area from their value at the start to `newRect`, in whole units.
class ViewSizeAnimation : public IAnimationTarget, public CBaseObject
{
public:
    ViewSizeAnimation(const CRect& newRect, bool forceEndValueOnFinish = false);
    void animationStart(CView* view, IdStringPtr name) override;
    void animationTick(CView* view, IdStringPtr name, float position) override;
    void animationFinished(CView* view, IdStringPtr name, bool wasCanceled) override;

private:
    void apply(CView* view, const CRect& rect);

    CRect startRect;
    CRect newRect;
    bool forceEndValueOnFinish;
};

// Replaces `oldView` by `newView` in the old view's container: the new view
// is added at once (invisible), fades or slides in, and at the end the old
// view is removed with release. The `view` argument of the calls is not used.
class ExchangeViewAnimation : public IAnimationTarget, public CBaseObject
{
public:
    enum AnimationStyle : int32
    {
        kAlphaValueFade = 0,
        kPushInFromLeft = 1,
        kPushInFromRight = 2,
        kPushInFromTop = 3,
        kPushInFromBottom = 4,
    };

    ExchangeViewAnimation(CView* oldView, CView* newView, int32 style = kAlphaValueFade);
    ~ExchangeViewAnimation() override;
    void animationStart(CView* view, IdStringPtr name) override;
    void animationTick(CView* view, IdStringPtr name, float position) override;
    // A cancelled exchange still ends in its final state.
    void animationFinished(CView* view, IdStringPtr name, bool wasCanceled) override;

private:
    CView* newView;          // retained
    CView* viewToRemove;     // the old view, retained
    int32 style;
    float newViewAlphaValueEnd;
    float oldViewAlphaValueStart = 1.f;
};

// The sender of "kMsgAnimationFinished"; valid only during that notify call.
class FinishedMessage : public CBaseObject
{
public:
    FinishedMessage(CView* view, IdStringPtr name, IAnimationTarget* target)
    : view(view), name(name), target(target) {}

    LATTICE_CLASS_NAME(FinishedMessage, CBaseObject)

    CView* getView() const { return view; }
    IdStringPtr getName() const { return name; }
    IAnimationTarget* getTarget() const { return target; }

private:
    CView* view;
    IdStringPtr name;
    IAnimationTarget* target;
};

class Animator : public CBaseObject
{
public:
    Animator() = default;
    // Unregisters from the shared timer and releases the records without
    // telling their targets (their notification objects still hear).
    ~Animator() override;

    // Takes over `target` and `timingFunction`; retains `view` and `notificationObject`.
    void addAnimation(CView* view, IdStringPtr name, IAnimationTarget* target, ITimingFunction* timingFunction,
                      CBaseObject* notificationObject = nullptr);
    // Cancels (target told, cancelled) and removes; nothing when there is none.
    void removeAnimation(CView* view, IdStringPtr name);
    void removeAnimations(CView* view);

    // The tick, on "timer fired".
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
    bool matchesClassName(IdStringPtr className) const override
    {
        return isClassName(className, "Animator") || CBaseObject::matchesClassName(className);
    }

    // Running (and not yet removed) animations.
    size_t animationCount() const;

    class Animation : public CBaseObject
    {
    public:
        Animation(CView* view, IdStringPtr name, IAnimationTarget* target, ITimingFunction* timingFunction,
                  CBaseObject* notificationObject);
        // Tells the notification object, then gives up target, timing function and view.
        ~Animation() override;

        std::string name;
        CView* view;                        // retained
        IAnimationTarget* target;           // owned
        ITimingFunction* timingFunction;    // owned
        CBaseObject* notificationObject;    // retained, may be null
        uint32 startTime = 0;               // ms, valid once started
        bool started = false;
        float lastPosition = -1.f;
        bool done = false;
    };

private:
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    Animation* find(CView* view, IdStringPtr name) const;
    void cancel(Animation* record);
    void removeRecord(Animation* record);
    void tick();

    std::vector<Animation*> animations;   // each holds one reference
    std::vector<Animation*> removals;     // asked for during a tick
    bool ticking = false;
};

// The one 16 ms timer of the process; exists while some animator is registered.
class Timer : public CBaseObject
{
public:
    static void addAnimator(Animator* animator);
    // Every entry; the last one out releases the shared timer.
    static void removeAnimator(Animator* animator);
    static Timer* instance() { return gTimer; }

    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    static constexpr int32 kFireTimeMs = 16;

private:
    Timer();
    ~Timer() override;

    static Timer* gTimer;

    CLatticeTimer* timer = nullptr;       // owned
    std::vector<Animator*> animators;     // not retained; null marks one removed during a dispatch
    std::vector<Animator*> removals;
    bool dispatching = false;
};

} // namespace Animation
} // namespace Lattice
