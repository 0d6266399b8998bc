// Helpers for the host tests: Standard MIDI Files built byte by byte, audio
// files read back, scratch folders and running the axohost program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One track of a Standard MIDI File: events with their delta times in pulses.
class SmfTrack
{
public:
    SmfTrack& event(uint32_t deltaPulses, std::initializer_list<uint8_t> bytes);
    SmfTrack& event(uint32_t deltaPulses, const std::vector<uint8_t>& bytes);
    SmfTrack& tempo(uint32_t deltaPulses, uint32_t microsecondsPerQuarter);
    SmfTrack& endOfTrack(uint32_t deltaPulses = 0);
    std::vector<uint8_t> chunk() const;  // "MTrk", length, events

private:
    std::vector<uint8_t> data;
};

std::vector<uint8_t> smfFile(uint16_t format, uint16_t pulsesPerQuarter, const std::vector<SmfTrack>& tracks);
// A chunk of any type: four letters, a 32-bit length, the payload.
std::vector<uint8_t> smfChunk(const char* tag, const std::vector<uint8_t>& payload);
// Bytes with a variable-length quantity appended.
void appendVariableLength(std::vector<uint8_t>& data, uint32_t value);

struct AudioFileContents
{
    bool readable = false;
    int channels = 0;
    int sampleRate = 0;
    int format = 0;                   // libsndfile format code
    std::vector<std::vector<float>> channelSamples;
    int64_t frames() const { return channelSamples.empty() ? 0 : int64_t(channelSamples[0].size()); }
};

AudioFileContents readAudioFile(const std::string& path);
// The samples a 16- or 24-bit file holds at its extreme codes; -1 when it
// cannot be read.
int64_t extremeCodesIn(const std::string& path);

// A fresh folder under the test's working directory, removed with the object.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string file(const std::string& name) const { return path + "/" + name; }
    const std::string& folder() const { return path; }

private:
    std::string path;
};

// The names in a folder, sorted.
std::vector<std::string> folderEntries(const std::string& folder);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);
std::vector<uint8_t> readBytes(const std::string& path);

struct ProgramRun
{
    bool exitedNormally = false;  // false when it died of a signal
    int status = -1;
    int signal = 0;               // the signal it died of
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), in `workingFolder` when given.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder = std::string());

// ASAN_OPTIONS for a program with a library preloaded: those of the test's
// own run, then `more`, then leave for the library to come before a
// sanitizer build's runtime, which checks that it is loaded first.
std::string sanitizerOptionsBesideAPreload(const std::string& more = std::string());

// Writes `script` to NAME.txt in the folder and runs 'axohost editor BUNDLE
// --snapshot NAME.png --script NAME.txt'.
ProgramRun runEditorScript(const ScratchFolder& folder, const std::string& bundle, const std::string& name,
                           const std::string& script);

// A program started with its output captured, for a test that acts on it
// while it runs (sends it a signal). finish() waits for it; with a watchdog,
// a program still running after that many looks 10 ms apart is killed.
class RunningProgram
{
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder = std::string());
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return child > 0; }
    int processId() const { return child; }
    ProgramRun finish(int watchdogPolls = 0);

private:
    ScratchFolder capture;
    int child = -1;
};
