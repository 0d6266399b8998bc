// Threads of a test wait here until all of them are ready, then start at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class StartLine
{
public:
    explicit StartLine(int32_t count) : waiting(count) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> hold(lock);
        if (--waiting == 0)
            allThere.notify_all();
        else
            allThere.wait(hold, [this] { return waiting == 0; });
    }

private:
    std::mutex lock;
    std::condition_variable allThere;
    int32_t waiting;
};
