// Corvina linked into a test, whose requests can be held where they hold the
// request lock (and, suspended, the engine), as a long request or suspend
// would hold them, and whose sets between choosing their program and storing
// their value, so that a test meets other threads' calls there for sure.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "LoadedBundle.h"
#include "synth/Oxan.h"

class HoldableCorvina : public Quillmark::Oxan
{
public:
    HoldableCorvina() : Oxan(bundleTestHost) {}

    // The next request or set on any thread that reaches a seam waits there
    // until release().
    void holdNextRequest()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        held = false;
        released = false;
        armed.store(true);
    }
    void waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

    // Every request of the calling thread that reaches the seam calls hold
    // there, until another is set (or none: an empty function).
    void holdOwnRequests(std::function<void()> hold)
    {
        ownHold = std::move(hold);
        ownThread.store(ownHold ? std::this_thread::get_id() : std::thread::id());
    }

protected:
    void whileARequestHolds() override
    {
        if (ownThread.load() == std::this_thread::get_id()) {
            ownHold();
            return;
        }
        holdIfArmed();
    }
    void whileASetIsMade() override { holdIfArmed(); }

private:
    void holdIfArmed()
    {
        if (!armed.exchange(false))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        changed.notify_all();
        // Never for good: a test that fails to release still ends.
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
    }

    std::atomic<bool> armed{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    // Only the thread that set the own hold reads or writes it.
    std::atomic<std::thread::id> ownThread{};
    std::function<void()> ownHold;
};
