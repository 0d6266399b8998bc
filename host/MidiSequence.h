// MIDI to be played: channel messages with exact times, read from a Standard
// MIDI File (every track, tempo map honoured) or built in code (demo phrases).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A channel message at a time given as a fraction of a second:
// seconds = timeNumerator / MidiSequence::timeDenominator. Exact, so the
// sample offset it lands on is the same on every machine.
struct TimedMidiMessage
{
    int64_t timeNumerator;
    uint8_t bytes[3];  // status, data 1, data 2 (0 when the message has one data byte)
};

// A message placed at its sample frame.
struct ScheduledMidiEvent
{
    int64_t frame;
    uint8_t bytes[3];
};

class MidiSequence
{
public:
    // Reads a Standard MIDI File. False with a one-line reason in `error` for a
    // missing, unreadable, malformed or empty file.
    bool loadFile(const std::string& path, std::string& error);
    // The same from bytes in memory.
    bool loadBytes(const std::vector<uint8_t>& bytes, std::string& error);

    // For sequences built in code: times in microseconds.
    void setMicrosecondTimeBase();
    void add(int64_t microseconds, uint8_t status, uint8_t data1, uint8_t data2);
    void setEndMicroseconds(int64_t microseconds);

    const std::vector<TimedMidiMessage>& messages() const { return timedMessages; }
    int64_t timeDenominator() const { return denominator; }
    // The time of the file's last event (end of track included), same unit as the messages.
    int64_t endNumerator() const { return endTime; }
    double endSeconds() const { return static_cast<double>(endTime) / static_cast<double>(denominator); }

    // Frame of a time at an integer sample rate, rounded to the nearest frame.
    int64_t frameOf(int64_t timeNumerator, int64_t sampleRate) const;
    // Every message placed at its frame, in order of time (ties keep file order).
    std::vector<ScheduledMidiEvent> schedule(int64_t sampleRate) const;
    int64_t endFrame(int64_t sampleRate) const { return frameOf(endTime, sampleRate); }

private:
    std::vector<TimedMidiMessage> timedMessages;
    int64_t denominator = 1000000;
    int64_t endTime = 0;
};
