#include "host/MidiSequence.h"

#include "host/FileBytes.h"

#include <glib.h>
#include <smf.h>

#include <algorithm>

namespace {

constexpr size_t kSmfHeaderSize = 14;        // "MThd", length, format, tracks, division
constexpr size_t kChunkHeaderSize = 8;       // four letters and a 32-bit length
constexpr uint32_t kSmfHeaderLength = 6;
constexpr size_t kMaximumFileSize = 64u << 20;  // far beyond any real song; keeps lengths in int
constexpr int64_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 beats per minute until a tempo event
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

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

// The reader reports through the glib log; keep its first message as the
// reason instead of letting it print.
std::string* capturedLogMessage = nullptr;

void captureLogMessage(const gchar*, GLogLevelFlags, const gchar* message, gpointer)
{
    if (capturedLogMessage != nullptr && capturedLogMessage->empty() && message != nullptr)
        *capturedLogMessage = message;
}

bool isChannelMessage(const smf_event_t* event)
{
    if (event->midi_buffer_length < 2 || event->midi_buffer == nullptr)
        return false;
    const uint8_t status = event->midi_buffer[0];
    return status >= 0x80 && status < 0xF0;
}

bool isTempoEvent(const smf_event_t* event)
{
    return event->midi_buffer_length >= 6 && event->midi_buffer[0] == kMetaEvent &&
           event->midi_buffer[1] == kMetaTempo && event->midi_buffer[2] == 3;
}

int64_t tempoOf(const smf_event_t* event)
{
    const uint8_t* const data = event->midi_buffer + 3;
    return (int64_t(data[0]) << 16) | (int64_t(data[1]) << 8) | int64_t(data[2]);
}

} // namespace

namespace {

constexpr int kMaximumVariableLengthBytes = 4;
constexpr int64_t kMaximumTrackPulses = 0x3FFFFFFF;  // the reader keeps times in a signed int
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexContinuation = 0xF7;
constexpr uint16_t kFrameBasedDivision = 0x8000;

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

// Every event of one track, checked as the reader will parse it; the reader
// itself stops the process on some malformed tracks instead of failing.
std::string trackProblem(const uint8_t* begin, const uint8_t* end, int trackNumber)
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
            cursor += length;
            if (type == kMetaEndOfTrack)
                return std::string();  // anything after the end of the track is never read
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
        cursor += dataBytes;
    }
    return where + "no end-of-track event)";
}

} // namespace

std::string midiFileStructureProblem(const std::vector<uint8_t>& bytes)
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
    const uint16_t division = bigEndian16(bytes.data() + 12);
    if (format > 2)
        return "unknown MIDI file format " + std::to_string(format);
    if (declaredTracks == 0)
        return "the MIDI file contains no tracks";
    if (division == 0)
        return "malformed MIDI file header (time division 0)";
    if ((division & kFrameBasedDivision) != 0)
        return "frame-based (SMPTE) time division is not supported";

    size_t offset = kChunkHeaderSize + headerLength;
    int tracksFound = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < kChunkHeaderSize)
            return "truncated MIDI file (partial chunk header at byte " + std::to_string(offset) + ")";
        const uint32_t length = bigEndian32(bytes.data() + offset + 4);
        if (length > bytes.size() - offset - kChunkHeaderSize)
            return "truncated MIDI file (chunk at byte " + std::to_string(offset) + " runs past the end)";
        if (hasTag(bytes.data() + offset, "MTrk")) {
            ++tracksFound;
            // Tracks beyond the declared count are never read.
            if (tracksFound <= declaredTracks) {
                const uint8_t* const data = bytes.data() + offset + kChunkHeaderSize;
                const std::string problem = trackProblem(data, data + length, tracksFound);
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

bool MidiSequence::loadFile(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, "MIDI file", kMaximumFileSize, bytes, error))
        return false;
    std::string reason;
    if (!loadBytes(bytes, reason)) {
        error = "MIDI file '" + path + "': " + reason;
        return false;
    }
    return true;
}

bool MidiSequence::loadBytes(const std::vector<uint8_t>& bytes, std::string& error)
{
    timedMessages.clear();
    endTime = 0;
    const std::string problem = midiFileStructureProblem(bytes);
    if (!problem.empty()) {
        error = problem;
        return false;
    }

    std::string readerMessage;
    capturedLogMessage = &readerMessage;
    const GLogFunc previousHandler = g_log_set_default_handler(captureLogMessage, nullptr);
    smf_t* const smf = smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size()));
    g_log_set_default_handler(previousHandler, nullptr);
    capturedLogMessage = nullptr;
    if (smf == nullptr) {
        error = "malformed MIDI file" + (readerMessage.empty() ? std::string() : " (" + readerMessage + ")");
        return false;
    }

    // Pulses become exact fractions of a second:
    // sum(pulses x microseconds per quarter) / (pulses per quarter x 10^6).
    if (smf->ppqn <= 0) {
        smf_delete(smf);
        error = "unsupported time division";
        return false;
    }
    denominator = int64_t(smf->ppqn) * kMicrosecondsPerSecond;

    int64_t tempo = kDefaultMicrosecondsPerQuarter;
    int64_t tempoStartPulses = 0;
    int64_t tempoStartTime = 0;
    smf_rewind(smf);
    for (smf_event_t* event = smf_get_next_event(smf); event != nullptr; event = smf_get_next_event(smf)) {
        const int64_t pulses = event->time_pulses;
        const int64_t time = tempoStartTime + (pulses - tempoStartPulses) * tempo;
        if (time > endTime)
            endTime = time;
        if (isTempoEvent(event)) {
            tempoStartTime = time;
            tempoStartPulses = pulses;
            tempo = tempoOf(event);
            continue;
        }
        if (!isChannelMessage(event))
            continue;
        TimedMidiMessage message {time, {event->midi_buffer[0], event->midi_buffer[1], 0}};
        if (event->midi_buffer_length >= 3)
            message.bytes[2] = event->midi_buffer[2];
        timedMessages.push_back(message);
    }
    smf_delete(smf);

    if (timedMessages.empty()) {
        error = "the MIDI file contains no notes or other channel messages";
        return false;
    }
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
