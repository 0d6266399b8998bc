// How a long operation reports progress and learns that the user wants to stop.
#pragma once

#include <cstdint>

class IProgressAXO
{
public:
    virtual ~IProgressAXO() {}

    virtual void setTitleText(const char* title) = 0;
    virtual void setStatusText(const char* status) = 0;
    // Bytes (or other units) done so far.
    virtual void setPosition(int32_t position) = 0;
    virtual int32_t position() = 0;
    virtual void setRange(int32_t maximum) = 0;
    virtual void beginTask() {}
    virtual void endTask() {}
    virtual void show() {}
    virtual void hide() {}
    // Asked after every step; true stops the operation, which then fails.
    virtual bool isCancelled() = 0;
};
