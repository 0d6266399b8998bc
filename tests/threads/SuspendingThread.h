// Another thread of a host that suspends and resumes an instance until it is
// stopped, pausing at random up to `longestPause` microseconds after each call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>

#include "Listening.h"

class SuspendingThread
{
public:
    // `onThread` runs first on the new thread (a test sets up what that
    // thread's calls meet there).
    SuspendingThread(Session& session, int32_t longestPause, unsigned seed,
                     std::function<void()> onThread = nullptr)
        : thread([this, &session, longestPause, seed, onThread] {
              if (onThread)
                  onThread();
              std::mt19937 random(seed);
              std::uniform_int_distribution<int32_t> pause(0, longestPause);
              while (!stopping.load()) {
                  session.suspend();
                  std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
                  session.resume();
                  std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
                  pairs.fetch_add(1);
              }
          })
    {
    }
    ~SuspendingThread() { stop(); }
    SuspendingThread(const SuspendingThread&) = delete;
    SuspendingThread& operator=(const SuspendingThread&) = delete;

    // Leaves the instance resumed.
    void stop()
    {
        stopping.store(true);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int32_t> pairs{0};

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
};
