// Index of this file:
//   parsing    a Standard MIDI File read track by track
//   sequence   the events in time, and scheduled at a sample rate
#include "host/MidiSequence.h"

#include "host/FileBytes.h"
#include "host/MessageText.h"

#include <algorithm>

// ===========================================================================
// parsing
// ===========================================================================
// The reader is the host's own: one pass over each track, every length checked
// against the bytes that are really there, chunks other than MTrk skipped, and
// the tracks merged by a single sort, so its cost grows with the file and no faster.
namespace {

constexpr size_t kSmfHeaderSize = 14;        // "MThd", length, format, tracks, division
constexpr size_t kChunkHeaderSize = 8;       // four letters and a 32-bit length
constexpr uint32_t kSmfHeaderLength = 6;
constexpr size_t kMaximumFileSize = 64u << 20;  // far beyond any real song
constexpr size_t kMaximumMessages = 4000000;    // keeps a hostile file from claiming gigabytes
constexpr int64_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 beats per minute until a tempo event
constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int kMaximumVariableLengthBytes = 4;
constexpr int64_t kMaximumTrackPulses = 0x3FFFFFFF;  // keeps pulses x tempo well inside 64 bits
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexContinuation = 0xF7;
constexpr uint16_t kFrameBasedDivision = 0x8000;

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

uint16_t bigEndian16(const uint8_t* bytes)
{
    return uint16_t((bytes[0] << 8) | bytes[1]);
}

bool hasTag(const uint8_t* bytes, const char* tag)
{
    return bytes[0] == uint8_t(tag[0]) && bytes[1] == uint8_t(tag[1]) && bytes[2] == uint8_t(tag[2]) &&
           bytes[3] == uint8_t(tag[3]);
}

// Reads a variable-length quantity that must end before `end`.
bool readVariableLength(const uint8_t*& cursor, const uint8_t* end, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < kMaximumVariableLengthBytes; ++i) {
        if (cursor >= end)
            return false;
        const uint8_t byte = *cursor++;
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

int channelMessageDataBytes(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A channel message or a tempo change, at its pulse in its track.
struct TrackEvent
{
    int64_t pulses;
    uint32_t tempo;    // microseconds per quarter; 0 for a channel message
    uint8_t bytes[3];  // the channel message
    bool isTempo;
};

struct ReadTracks
{
    std::vector<TrackEvent> events;  // track by track, each in pulse order
    int64_t lastPulse = 0;           // the latest end of track
    size_t messages = 0;
};

// Reads one track's events into `read`, or says why it cannot be played.
std::string readTrack(const uint8_t* begin, const uint8_t* end, int trackNumber, ReadTracks& read)
{
    const std::string where = "malformed MIDI file (track " + std::to_string(trackNumber) + ": ";
    const uint8_t* cursor = begin;
    uint8_t runningStatus = 0;
    int64_t pulses = 0;
    while (cursor < end) {
        uint32_t delta = 0;
        if (!readVariableLength(cursor, end, delta))
            return where + "bad delta time)";
        pulses += delta;
        if (pulses > kMaximumTrackPulses)
            return where + "too long)";
        if (cursor >= end)
            return where + "event missing after its delta time)";
        const uint8_t first = *cursor;
        if (first == kMetaEvent) {
            runningStatus = 0;
            if (end - cursor < 2)
                return where + "truncated meta event)";
            const uint8_t type = cursor[1];
            cursor += 2;
            uint32_t length = 0;
            if (!readVariableLength(cursor, end, length) || length > uint32_t(end - cursor))
                return where + "meta event runs past the track)";
            if (type == kMetaTempo && length == 3) {
                const uint32_t tempo = (uint32_t(cursor[0]) << 16) | (uint32_t(cursor[1]) << 8) | cursor[2];
                read.events.push_back({pulses, tempo, {0, 0, 0}, true});
            }
            cursor += length;
            if (type == kMetaEndOfTrack) {
                read.lastPulse = std::max(read.lastPulse, pulses);
                return std::string();  // anything after the end of the track is never read
            }
            continue;
        }
        if (first == kSysexContinuation)
            return where + "escaped system exclusive data is not supported)";
        if (first == kSysexStart) {
            runningStatus = 0;
            ++cursor;
            uint32_t length = 0;
            if (!readVariableLength(cursor, end, length) || length > uint32_t(end - cursor))
                return where + "system exclusive message runs past the track)";
            cursor += length;
            continue;
        }
        if (first >= 0xF0)
            return where + "system message not allowed in a file)";
        if (first >= 0x80) {
            runningStatus = first;
            ++cursor;
        } else if (runningStatus == 0) {
            return where + "data byte without a status)";
        }
        const int dataBytes = channelMessageDataBytes(runningStatus);
        if (end - cursor < dataBytes)
            return where + "truncated channel message)";
        for (int i = 0; i < dataBytes; ++i) {
            if (cursor[i] >= 0x80)
                return where + "status byte where a data byte belongs)";
        }
        if (++read.messages > kMaximumMessages)
            return "the MIDI file holds more than " + std::to_string(kMaximumMessages) + " channel messages";
        read.events.push_back({pulses, 0, {runningStatus, cursor[0], uint8_t(dataBytes == 2 ? cursor[1] : 0)}, false});
        cursor += dataBytes;
    }
    return where + "no end-of-track event)";
}

// The header, then every declared track; empty when all of it can be played.
std::string readMidiFile(const std::vector<uint8_t>& bytes, uint16_t& division, ReadTracks& read)
{
    if (bytes.empty())
        return "the file is empty";
    if (bytes.size() < kSmfHeaderSize || !hasTag(bytes.data(), "MThd"))
        return "not a Standard MIDI File (no MThd header)";
    const uint32_t headerLength = bigEndian32(bytes.data() + 4);
    if (headerLength < kSmfHeaderLength || headerLength > bytes.size() - kChunkHeaderSize)
        return "malformed MIDI file header";
    const uint16_t format = bigEndian16(bytes.data() + 8);
    const uint16_t declaredTracks = bigEndian16(bytes.data() + 10);
    division = bigEndian16(bytes.data() + 12);
    if (format > 2)
        return "unknown MIDI file format " + std::to_string(format);
    if (declaredTracks == 0)
        return "the MIDI file contains no tracks";
    if (division == 0)
        return "malformed MIDI file header (time division 0)";
    if ((division & kFrameBasedDivision) != 0)
        return "frame-based (SMPTE) time division is not supported";

    // One reservation covers most files (a message and its delta take three
    // bytes or more but for running status): growing costs more than reading.
    read.events.reserve(std::min(bytes.size() / 3, kMaximumMessages));
    size_t offset = kChunkHeaderSize + headerLength;
    int tracksFound = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < kChunkHeaderSize)
            return "truncated MIDI file (partial chunk header at byte " + std::to_string(offset) + ")";
        const uint32_t length = bigEndian32(bytes.data() + offset + 4);
        if (length > bytes.size() - offset - kChunkHeaderSize)
            return "truncated MIDI file (chunk at byte " + std::to_string(offset) + " runs past the end)";
        // Chunks of any other type are skipped, as readers must.
        if (hasTag(bytes.data() + offset, "MTrk")) {
            ++tracksFound;
            // Tracks beyond the declared count are never read.
            if (tracksFound <= declaredTracks) {
                const uint8_t* const data = bytes.data() + offset + kChunkHeaderSize;
                const std::string problem = readTrack(data, data + length, tracksFound, read);
                if (!problem.empty())
                    return problem;
            }
        }
        offset += kChunkHeaderSize + length;
    }
    if (tracksFound < declaredTracks)
        return "truncated MIDI file (" + std::to_string(tracksFound) + " of " + std::to_string(declaredTracks) +
               " tracks present)";
    return std::string();
}

} // namespace

// ===========================================================================
// sequence
// ===========================================================================
bool MidiSequence::loadFile(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, "MIDI file", kMaximumFileSize, bytes, error))
        return false;
    std::string reason;
    if (!loadBytes(bytes, reason)) {
        error = "MIDI file " + quoted(path) + ": " + reason;
        return false;
    }
    return true;
}

bool MidiSequence::loadBytes(const std::vector<uint8_t>& bytes, std::string& error)
{
    timedMessages.clear();
    endTime = 0;
    uint16_t division = 0;
    ReadTracks read;
    const std::string problem = readMidiFile(bytes, division, read);
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    if (read.messages == 0) {
        error = "the MIDI file contains no notes or other channel messages";
        return false;
    }

    // Tracks merged by time; at the same pulse the earlier track, then file order.
    // A single track is in order already.
    const auto earlier = [](const TrackEvent& a, const TrackEvent& b) { return a.pulses < b.pulses; };
    if (!std::is_sorted(read.events.begin(), read.events.end(), earlier))
        std::stable_sort(read.events.begin(), read.events.end(), earlier);

    // Pulses become exact fractions of a second:
    // sum(pulses x microseconds per quarter) / (pulses per quarter x 10^6).
    denominator = int64_t(division) * kMicrosecondsPerSecond;
    int64_t tempo = kDefaultMicrosecondsPerQuarter;
    int64_t tempoStartPulses = 0;
    int64_t tempoStartTime = 0;
    const auto timeAt = [&](int64_t pulses) { return tempoStartTime + (pulses - tempoStartPulses) * tempo; };
    timedMessages.reserve(read.messages);
    for (const TrackEvent& event : read.events) {
        const int64_t time = timeAt(event.pulses);
        if (event.isTempo) {
            tempoStartTime = time;
            tempoStartPulses = event.pulses;
            tempo = event.tempo;
            continue;
        }
        timedMessages.push_back({time, {event.bytes[0], event.bytes[1], event.bytes[2]}});
    }
    endTime = std::max(timeAt(read.lastPulse), timedMessages.back().timeNumerator);
    return true;
}

void MidiSequence::setMicrosecondTimeBase()
{
    timedMessages.clear();
    denominator = kMicrosecondsPerSecond;
    endTime = 0;
}

void MidiSequence::add(int64_t microseconds, uint8_t status, uint8_t data1, uint8_t data2)
{
    timedMessages.push_back({microseconds, {status, data1, data2}});
    if (microseconds > endTime)
        endTime = microseconds;
}

void MidiSequence::setEndMicroseconds(int64_t microseconds)
{
    if (microseconds > endTime)
        endTime = microseconds;
}

int64_t MidiSequence::frameOf(int64_t timeNumerator, int64_t sampleRate) const
{
    if (timeNumerator <= 0)
        return 0;
    const __int128 scaled = __int128(timeNumerator) * sampleRate;
    return static_cast<int64_t>((scaled + denominator / 2) / denominator);
}

std::vector<ScheduledMidiEvent> MidiSequence::schedule(int64_t sampleRate) const
{
    std::vector<ScheduledMidiEvent> events;
    events.reserve(timedMessages.size());
    for (const TimedMidiMessage& message : timedMessages)
        events.push_back({frameOf(message.timeNumerator, sampleRate),
                          {message.bytes[0], message.bytes[1], message.bytes[2]}});
    // Built sequences may be added out of order; stable keeps simultaneous messages in order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScheduledMidiEvent& a, const ScheduledMidiEvent& b) { return a.frame < b.frame; });
    return events;
}
