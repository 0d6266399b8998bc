// The toolkit's clock: a repeating run-loop timer on the current run loop
// (common modes) that sends "timer fired" to its listener on every tick;
// and the shared idle updater that gives idle views their onIdle.
#pragma once

#include "lattice/core/CBaseObject.h"

#include <vector>

namespace Lattice {

class CView;

class CLatticeTimer : public CBaseObject
{
public:
    // Not running until started. The listener is not retained and may be null.
    CLatticeTimer(CBaseObject* timerListener, int32 fireTimeMs);
    ~CLatticeTimer() override;

    LATTICE_CLASS_NAME(CLatticeTimer, CBaseObject)

    // True when running afterwards; a running timer is left alone.
    virtual bool start();
    // False when not running.
    virtual bool stop();
    // False for the current value; keeps a running timer running at the new interval.
    virtual bool setFireTime(int32 newFireTimeMs);

    int32 getFireTime() const { return fireTime; }
    bool isRunning() const { return platformTimer != nullptr; }
    CBaseObject* getListener() const { return listener; }

    // The run-loop callback's work.
    void fire();

private:
    int32 fireTime;                  // ms: first delay and repeat interval
    CBaseObject* listener;           // not retained
    void* platformTimer = nullptr;   // the CFRunLoopTimerRef, owned while running
};

class IdleViewUpdater : public CBaseObject
{
public:
    // Calls every registered view's onIdle, in registration order.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    // Creates the shared updater and its timer on first use.
    static void addView(CView* view);
    // Removes every entry of the view; the last one out destroys the updater.
    static void removeView(CView* view);
    static IdleViewUpdater* instance() { return gInstance; }

    const std::vector<CView*>& views() const { return viewList; }

    static int32 idleRate;   // calls per second; the timer runs every 1000 / idleRate ms

private:
    IdleViewUpdater();
    ~IdleViewUpdater() override;

    static IdleViewUpdater* gInstance;

    CLatticeTimer* timer = nullptr;    // owned
    std::vector<CView*> viewList;      // not retained; null marks a view removed during a cycle
    int32 cycleDepth = 0;              // >0 while onIdle calls are running
};

} // namespace Lattice
