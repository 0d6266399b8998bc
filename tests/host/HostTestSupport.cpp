/*
 * Builds Standard MIDI Files byte by byte, reads audio files back through libsndfile, makes and
 * removes scratch folders, and starts programs with their output captured. Event bytes build up in
 * an SmfTrack; chunk wraps them as an MTrk chunk, and smfFile puts an MThd header before the
 * tracks' chunks. RunningProgram owns a ScratchFolder whose stdout and stderr files the spawned
 * child writes into. finish reaps the child and reads those files back, and the destructor kills
 * and reaps a child that finish has not reaped.
 */
#include "HostTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

// Seven bits go in each byte, most significant group first, with the high bit set on every byte
// but the last; 200 (0xC8) gives groups 0x48 then 0x01 and is written as 0x81 0x48. Five groups
// hold all 32 bits.
void appendVariableLength(std::vector<uint8_t>& data, uint32_t value)
{
    uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        data.push_back(uint8_t(groups[count] | (count > 0 ? 0x80 : 0)));
    }
}

namespace {

// Writes the low `bytes` bytes, most significant first; 480 over two bytes gives 0x01 0xE0.
void appendBigEndian(std::vector<uint8_t>& data, uint32_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        data.push_back(uint8_t(value >> shift));
}

std::string readText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

} // namespace

SmfTrack& SmfTrack::event(uint32_t deltaPulses, std::initializer_list<uint8_t> bytes)
{
    appendVariableLength(data, deltaPulses);
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfTrack& SmfTrack::event(uint32_t deltaPulses, const std::vector<uint8_t>& bytes)
{
    appendVariableLength(data, deltaPulses);
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}

SmfTrack& SmfTrack::tempo(uint32_t deltaPulses, uint32_t microsecondsPerQuarter)
{
    // The value is written in three big-endian bytes, so only its low 24 bits are kept; 500000
    // gives 0x07 0xA1 0x20.
    return event(deltaPulses, {0xFF, 0x51, 0x03, uint8_t(microsecondsPerQuarter >> 16),
                               uint8_t(microsecondsPerQuarter >> 8), uint8_t(microsecondsPerQuarter)});
}

SmfTrack& SmfTrack::endOfTrack(uint32_t deltaPulses)
{
    return event(deltaPulses, {0xFF, 0x2F, 0x00});
}

std::vector<uint8_t> SmfTrack::chunk() const
{
    return smfChunk("MTrk", data);
}

std::vector<uint8_t> smfChunk(const char* tag, const std::vector<uint8_t>& payload)
{
    // Exactly four characters of the tag are taken, so it needs no terminator; the length counts
    // the payload only, not these eight bytes.
    std::vector<uint8_t> bytes(tag, tag + 4);
    appendBigEndian(bytes, uint32_t(payload.size()), 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

std::vector<uint8_t> smfFile(uint16_t format, uint16_t pulsesPerQuarter, const std::vector<SmfTrack>& tracks)
{
    // The header's length field is always 6; the track count is cut to 16 bits.
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    appendBigEndian(bytes, format, 2);
    appendBigEndian(bytes, uint32_t(tracks.size()), 2);
    appendBigEndian(bytes, pulsesPerQuarter, 2);
    for (const SmfTrack& track : tracks) {
        const std::vector<uint8_t> chunk = track.chunk();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

AudioFileContents readAudioFile(const std::string& path)
{
    AudioFileContents contents;
    SF_INFO info {};
    SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return contents;
    // On a file that cannot be opened, readable stays false and channelSamples is left empty.
    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // A short read still fills the per-channel vectors to the full frame count; frames past what
    // was read stay zero.
    contents.readable = got == info.frames;
    contents.channels = info.channels;
    contents.sampleRate = info.samplerate;
    contents.format = info.format;
    contents.channelSamples.assign(size_t(info.channels), std::vector<float>(size_t(info.frames)));
    for (sf_count_t frame = 0; frame < info.frames; ++frame) {
        for (int channel = 0; channel < info.channels; ++channel)
            contents.channelSamples[size_t(channel)][size_t(frame)] =
                interleaved[size_t(frame) * size_t(info.channels) + size_t(channel)];
    }
    return contents;
}

// Read as 32-bit integers, the file's code in the high bits.
int64_t extremeCodesIn(const std::string& path)
{
    SF_INFO info {};
    SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1;
    // Any format other than 16-bit PCM is counted as 24-bit.
    const int bits = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 16 : 24;
    std::vector<int> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_int(file, samples.data(), info.frames);
    sf_close(file);
    // Clears the low 32 - bits bits of the largest int: 0x7FFF0000 for 16 bits, 0x7FFFFF00 for 24
    // bits. The count takes samples at this value or at INT32_MIN.
    const int highest = int(uint32_t(0x7FFFFFFF) & ~((1u << (32 - bits)) - 1));
    return std::count_if(samples.begin(), samples.end(),
                         [&](int sample) { return sample == highest || sample == INT32_MIN; });
}

ScratchFolder::ScratchFolder()
{
    // The pattern is relative, so the folder is made in the current working directory. realpath
    // turns it into an absolute path, so file() names stay valid for a child started in another
    // folder. A failure at either step leaves the path empty.
    char pattern[] = "host-scratch-XXXXXX";
    const char* const made = mkdtemp(pattern);
    char absolute[4096];
    path = made != nullptr && realpath(made, absolute) != nullptr ? absolute : std::string();
}

ScratchFolder::~ScratchFolder()
{
    if (path.empty())
        return;
    // Errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string sanitizerOptionsBesideAPreload(const std::string& more)
{
    const char* const inherited = std::getenv("ASAN_OPTIONS");
    // The inherited options come first, then `more` as given (a caller adds its own leading ':'),
    // then the link-order check turned off.
    return std::string(inherited != nullptr ? inherited : "") + more + ":verify_asan_link_order=0";
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // Names are sorted so that two listings can be compared whatever order the directory gives.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // False when the file could not be opened or the write failed.
    return bool(stream);
}

bool writeText(const std::string& path, const std::string& text)
{
    return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    const std::string text = readText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& workingFolder)
{
    // Each spawn truncates both capture files, which live in this object's own scratch folder.
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    // argv points into `program` and `arguments`, which outlive the posix_spawn call that copies
    // them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Every signal as a program started from a shell has it, whatever the
    // test runner ignores or blocks.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t spawned = 0;
    // On failure child stays -1, so started() is false and finish returns a default ProgramRun.
    if (posix_spawn(&spawned, program.c_str(), &actions, &attributes, argv.data(), environ) == 0)
        child = spawned;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

RunningProgram::~RunningProgram()
{
    // The child is killed and then reaped through finish, so the process does not stay a zombie.
    if (child > 0) {
        kill(child, SIGKILL);
        finish();
    }
}

ProgramRun RunningProgram::finish(int watchdogPolls)
{
    ProgramRun run;
    if (child <= 0)
        return run;
    int waitStatus = 0;
    pid_t waited = 0;
    // With a watchdog, waitpid is tried every 10 ms; 500 polls give about five seconds. With zero
    // polls the loop is skipped and the wait below blocks.
    for (int poll = 0; watchdogPolls > 0 && poll < watchdogPolls && waited == 0; ++poll) {
        waited = waitpid(child, &waitStatus, WNOHANG);
        if (waited == 0)
            usleep(10000);
    }
    if (waited == 0) {
        if (watchdogPolls > 0)
            kill(child, SIGKILL);
        waited = waitpid(child, &waitStatus, 0);
    }
    // Reset so that a second finish, or the destructor, does nothing.
    child = -1;
    if (waited <= 0)
        return run;
    run.exitedNormally = WIFEXITED(waitStatus);
    // Status is -1 when the program did not exit, for example when it was killed by a signal.
    run.status = run.exitedNormally ? WEXITSTATUS(waitStatus) : -1;
    run.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    // The captures are read only after the child is reaped, so its output is complete.
    run.out = readText(capture.file("stdout"));
    run.err = readText(capture.file("stderr"));
    return run;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder)
{
    RunningProgram running(program, arguments, workingFolder);
    return running.finish();
}

ProgramRun runEditorScript(const ScratchFolder& folder, const std::string& bundle, const std::string& name,
                           const std::string& script)
{
    const std::string scriptPath = folder.file(name + ".txt");
    // A script that cannot be written gives a run that never started: exitedNormally false and
    // status -1.
    if (!writeText(scriptPath, script)) {
        ProgramRun unwritten;
        unwritten.err = "cannot write " + scriptPath;
        return unwritten;
    }
    return runProgram(AXO_BINARY_DIR "/bin/axohost",
                      {"editor", bundle, "--snapshot", folder.file(name + ".png"), "--script", scriptPath});
}
