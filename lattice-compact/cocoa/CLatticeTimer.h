// The compact toolkit's repeating timer: a run-loop timer on the run loop of
// the thread that starts it (common modes) that sends kMsgTimerFired to one
// listener on every tick. Only the tooltip's fade uses it.
#pragma once

#include "lattice-compact/CBaseObject.h"

#include <cstdint>

namespace Lattice {

// Receivers compare the pointer, never the text.
extern const char* const kMsgTimerFired;

class CLatticeTimer : public CBaseObject
{
public:
    // Stopped until started. The listener is not retained and may be null.
    CLatticeTimer(CBaseObject* listener, int32_t fireTimeMs);
    ~CLatticeTimer() override;

    // True when running afterwards; a running timer is left as it is.
    virtual bool start();
    // False when it was not running.
    virtual bool stop();
    // False for the current value (nothing restarts); a running timer runs
    // on at the new interval.
    virtual bool setFireTime(int32_t newFireTimeMs);

    int32_t getFireTime() const { return fireTime; }
    bool isRunning() const { return runLoopTimer != nullptr; }

    // The run-loop timer's tick: tells the listener. The listener may
    // release this timer meanwhile, so the tick touches nothing afterwards.
    void fire();

private:
    int32_t fireTime;             // ms: first delay and repeat interval
    CBaseObject* listener;        // not retained
    void* runLoopTimer = nullptr; // the CFRunLoopTimerRef, owned while running
};

} // namespace Lattice
