// What the thread tests' audio threads play on each instrument: notes and
// the controllers that reach its parameters, a different mix every block.
#pragma once

#include "ThreadDriver.h"

// RQ-7: controllers 100 to 104 (104 sets Shape, which re-renders the
// excitation table) and notes that start and stop inside blocks.
inline int32_t bassEvents(int32_t block, AxoMidiEvent* events)
{
    int32_t n = 0;
    events[n++] = AudioThreadDriver::midi(0, 0xB0, 104, block * 5);  // Shape
    events[n++] = AudioThreadDriver::midi(4, 0xB0, 100 + block % 4, block * 3);
    if (block % 3 == 0)
        events[n++] = AudioThreadDriver::midi(8, 0x90, 28 + block % 30, 100);
    if (block % 3 == 2)
        events[n++] = AudioThreadDriver::midi(60, 0x80, 28 + (block - 2) % 30, 0);
    return n;
}

// Corvina: notes on four channels, mapped controllers, volume, pitch bend,
// program changes and now and then all notes off.
inline int32_t corvinaEvents(int32_t block, AxoMidiEvent* events)
{
    const int32_t channel = block % 4;
    int32_t n = 0;
    events[n++] = AudioThreadDriver::midi(0, 0x90 | channel, 36 + block % 48, 100);
    events[n++] = AudioThreadDriver::midi(8, 0x80 | ((channel + 2) % 4), 36 + (block + 46) % 48, 0);
    events[n++] = AudioThreadDriver::midi(16, 0xB0 | channel, 74, block);              // Cutoff
    events[n++] = AudioThreadDriver::midi(24, 0xB0 | channel, 37, block * 3);          // VcfAttck
    events[n++] = AudioThreadDriver::midi(32, 0xB0 | channel, 126, (block / 5) % 2 ? 100 : 0);  // Mono
    events[n++] = AudioThreadDriver::midi(40, 0xB0 | channel, 7, 60 + block % 60);     // volume
    events[n++] = AudioThreadDriver::midi(48, 0xE0 | channel, 0, block);
    if (block % 8 == 0)
        events[n++] = AudioThreadDriver::midi(56, 0xC0 | channel, block / 8, 0);
    if (block % 64 == 63)
        events[n++] = AudioThreadDriver::midi(100, 0xB0 | channel, 123, 0);  // all notes off
    return n;
}
