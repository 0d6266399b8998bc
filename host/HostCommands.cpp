// Index of this file:
//   options    parsing "--name value" / "--name=value" per command
//   session    loading a bundle and bringing an instrument up to audio
//   info       identity, counts, capabilities, programs, parameters
//   render     a MIDI file to an audio file
//   play       a built-in phrase to a stereo file
//   state      saving and restoring state
//   editor     an editor in a window of the headless display, scripted
//   entry      dispatch and help
#include "host/HostCommands.h"

#include "host/AudioFileWriter.h"
#include "host/BlockRenderer.h"
#include "host/DemoPhrases.h"
#include "host/EditorScript.h"
#include "host/EditorSession.h"
#include "host/FileBytes.h"
#include "host/MessageText.h"
#include "host/HostedInstrument.h"
#include "host/MidiSequence.h"
#include "host/PluginBundle.h"
#include "host/ProcessGuard.h"
#include "host/StateFile.h"

#include <AxoStandin/Clock.h>
#include <AxoStandin/Display.h>
#include <AxoStandin/Modal.h>

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDefaultSampleRate = 44100;
// Upper bounds for --rate and --block; readAudioSettings accepts whole numbers from 1 up to these,
// inclusive.
constexpr int32_t kMaximumSampleRate = 768000;
constexpr int32_t kDefaultBlockSize = 512;
constexpr int32_t kMaximumBlockSize = 65536;
constexpr double kDefaultTailSeconds = 2.0;
// --tail accepts 0 up to this many seconds; by default two seconds are rendered after the last
// event.
constexpr double kMaximumTailSeconds = 3600.0;
constexpr double kDefaultMaximumRenderSeconds = 4 * 3600.0;  // a song file that asks for more is almost surely damaged
// The largest value --max-seconds accepts; its error message prints it as 10000000.
constexpr double kLargestMaximumRenderSeconds = 1.0e7;
constexpr double kLongRenderSeconds = 10.0;  // shorter renders finish before a progress line helps
constexpr const char* kDefaultDemoFile = "demo.wav";
// Setting this variable to anything but an empty string or "0" turns on the garbage fill, as
// --garbage does.
constexpr const char* kGarbageEnvironment = "AXOHOST_GARBAGE";

// The capability names runInfo asks about, in this order; capabilityAnswer prints each answer as
// yes, no or unknown.
constexpr const char* kCapabilitiesAsked[] = {
    "receiveAxoEvents",
    "receiveAxoMidiEvent",
    "sendAxoEvents",
    "sendAxoMidiEvent",
};

// ===========================================================================
// options
// ===========================================================================
struct OptionSpec
{
    const char* name;  // without the leading dashes
    bool takesValue;
};

// The result of parseArguments: the words that are not options, in order; option values by name,
// with a flag stored as "1"; and whether help was asked. A repeated option keeps its last value,
// since each assignment overwrites the map entry.
struct ParsedArguments
{
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    bool help = false;

    bool has(const char* name) const { return values.count(name) != 0; }
    // Gives an empty string for an option that was not given. Callers that need a non-empty value
    // therefore check both has() and empty(), as runRender does for --midi.
    std::string value(const char* name) const
    {
        const auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    }
};

// "--name value", "--name=value" and flags "--name"; "--help" or "-h"
// anywhere; "--" ends the options. Any other word that begins with '-' (but
// "-" alone) is an option, known or not.
bool parseArguments(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& specs,
                    ParsedArguments& parsed, std::string& error)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A word shorter than two characters, such as "-" alone, is positional, as is every word
        // after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            continue;
        }
        // Single-dash words other than -h are refused here, so "-x" or "-3" standing as a word of
        // its own is an unknown option.
        if (argument[1] != '-') {
            error = "unknown option " + quoted(argument);
            return false;
        }
        std::string name = argument.substr(2);
        std::string inlineValue;
        const size_t equals = name.find('=');
        const bool hasInlineValue = equals != std::string::npos;
        if (hasInlineValue) {
            inlineValue = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionSpec* spec = nullptr;
        // The name must match one of this command's specs exactly; an option that belongs to
        // another command is still unknown here.
        for (const OptionSpec& candidate : specs) {
            if (name == candidate.name)
                spec = &candidate;
        }
        if (spec == nullptr) {
            error = "unknown option " + quoted("--" + name);
            return false;
        }
        if (!spec->takesValue) {
            if (hasInlineValue) {
                error = "option " + quoted("--" + name) + " takes no value";
                return false;
            }
            // A flag's presence is all that is read later, through has(); the stored "1" is never
            // parsed.
            parsed.values[name] = "1";
            continue;
        }
        if (hasInlineValue) {
            parsed.values[name] = inlineValue;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = "option " + quoted("--" + name) + " needs a value";
            return false;
        }
        // Most likely the value was forgotten; one that really begins with
        // "--" can be given as --name=VALUE.
        const std::string& next = arguments[i + 1];
        // Only a following word that starts with two dashes is refused. "--tail -1" takes "-1" as
        // the value, and the range check in readAudioSettings then rejects it.
        if (next.compare(0, 2, "--") == 0) {
            error = "option " + quoted("--" + name) + " needs a value, not " + quoted(next);
            return false;
        }
        parsed.values[name] = next;
        ++i;
    }
    return true;
}

// Parses base 10 with strtol. The whole text must be consumed, and the result must fit a long and
// lie in [minimum, maximum]. Example: "48000" passes; "48k" stops at 'k' and fails; a number too
// large for long sets errno and fails. strtol also accepts leading blanks and a sign.
bool parseBoundedInteger(const std::string& text, long minimum, long maximum, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= minimum && value <= maximum;
}

// Works like parseBoundedInteger but with strtod. Words such as "inf" or "nan", which strtod
// reads, are turned away by isfinite; "1e3" is accepted as 1000.
bool parseBoundedReal(const std::string& text, double minimum, double maximum, double& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(value) && value >= minimum && value <= maximum;
}

// Options shared by render and play.
struct AudioSettings
{
    int32_t sampleRate = kDefaultSampleRate;
    int32_t blockSize = kDefaultBlockSize;
    double tailSeconds = kDefaultTailSeconds;
    double maximumSeconds = kDefaultMaximumRenderSeconds;
    SampleEncoding encoding = SampleEncoding::kDefault;
    bool garbageFill = false;
};

// Each option replaces its default only when it is given. The first bad option ends parsing with
// its message; settings may by then hold values from earlier options.
bool readAudioSettings(const ParsedArguments& parsed, AudioSettings& settings, std::string& error)
{
    long integer = 0;
    if (parsed.has("rate")) {
        if (!parseBoundedInteger(parsed.value("rate"), 1, kMaximumSampleRate, integer)) {
            error = "--rate needs a whole number of samples per second from 1 to " +
                    std::to_string(kMaximumSampleRate);
            return false;
        }
        settings.sampleRate = int32_t(integer);
    }
    if (parsed.has("block")) {
        if (!parseBoundedInteger(parsed.value("block"), 1, kMaximumBlockSize, integer)) {
            error = "--block needs a number of frames from 1 to " + std::to_string(kMaximumBlockSize);
            return false;
        }
        settings.blockSize = int32_t(integer);
    }
    if (parsed.has("tail")) {
        if (!parseBoundedReal(parsed.value("tail"), 0.0, kMaximumTailSeconds, settings.tailSeconds)) {
            error = "--tail needs a number of seconds from 0 to " + std::to_string(int(kMaximumTailSeconds));
            return false;
        }
    }
    if (parsed.has("max-seconds")) {
        // The parse lets 0 through so that bad text and out-of-range values share one message. The
        // separate test then refuses 0 itself, leaving the range (0, 10000000].
        if (!parseBoundedReal(parsed.value("max-seconds"), 0.0, kLargestMaximumRenderSeconds,
                              settings.maximumSeconds) ||
            settings.maximumSeconds <= 0.0) {
            error = "--max-seconds needs a number of seconds above 0 and at most " +
                    std::to_string(int64_t(kLargestMaximumRenderSeconds));
            return false;
        }
    }
    // Without --bits the encoding stays kDefault, for AudioFileWriter to resolve. Any text other
    // than exactly "16" or "24" is refused.
    if (parsed.has("bits")) {
        const std::string bits = parsed.value("bits");
        if (bits == "16")
            settings.encoding = SampleEncoding::kPcm16;
        else if (bits == "24")
            settings.encoding = SampleEncoding::kPcm24;
        else {
            error = "--bits takes 16 or 24 (32-bit float is the default)";
            return false;
        }
    }
    // Any value other than empty or "0" enables the fill, "no" included; --garbage enables it
    // whatever the environment says.
    const char* const environment = std::getenv(kGarbageEnvironment);
    const bool garbageFromEnvironment =
        environment != nullptr && environment[0] != '\0' && std::strcmp(environment, "0") != 0;
    settings.garbageFill = parsed.has("garbage") || garbageFromEnvironment;
    return true;
}

// ===========================================================================
// session
// ===========================================================================
// Declared in this order so the instrument is closed before its bundle goes.
struct Session
{
    PluginBundle bundle;
    std::unique_ptr<HostedInstrument> instrument;

    // The instrument is released explicitly here, so it is gone before the bundle member is
    // destroyed after this body.
    ~Session() { instrument.reset(); }
};

// Loads the bundle, creates the instrument from session.bundle.entry() and opens it. A problem the
// instrument recorded while opening becomes the error, so an empty recordProblem() means success.
// On failure the partly built session is torn down by its own destructor.
bool startSession(Session& session, const std::string& bundlePath, std::string& error)
{
    if (!session.bundle.load(bundlePath, error))
        return false;
    session.instrument = HostedInstrument::create(session.bundle.entry(), error);
    if (!session.instrument)
        return false;
    session.instrument->open();
    error = session.instrument->recordProblem();
    return error.empty();
}

void prepareForAudio(HostedInstrument& instrument, int32_t sampleRate, int32_t blockSize)
{
    // The rate is handed to the instrument as a float; the block size is the largest block
    // BlockRenderer will pass.
    instrument.setSampleRate(float(sampleRate));
    instrument.setBlockSize(blockSize);
}

// Loaded, opened and told the rate and block size; not yet active.
bool startAudioSession(Session& session, const std::string& bundlePath, const AudioSettings& settings,
                       std::string& error)
{
    if (!startSession(session, bundlePath, error))
        return false;
    // An instrument without outputs has nothing to write, so it is refused before the rate and
    // block size are set.
    if (session.instrument->outputCount() <= 0) {
        error = "the instrument has no audio outputs";
        return false;
    }
    prepareForAudio(*session.instrument, settings.sampleRate, settings.blockSize);
    return true;
}

// Draws a one-line percentage on a stream and rewrites it with carriage returns. lastPercent is -1
// until the first line is drawn.
class TerminalProgress : public RenderProgress
{
public:
    explicit TerminalProgress(FILE* stream) : stream(stream) {}
    ~TerminalProgress() override
    {
        // If no percentage was ever printed, there is no open line to end.
        if (lastPercent < 0)
            return;
        // Passing -1 undoes the registration made on the first update, before the newline ends the
        // line.
        setOpenTerminalLine(-1);
        std::fprintf(stream, "\n");
    }
    void advanced(int64_t framesDone, int64_t framesTotal) override
    {
        // Integer percent: 220500 of 882000 frames gives 25. A total of 0 counts as done. Equal
        // percentages are skipped, so the line is redrawn at most 101 times however many blocks
        // there are.
        const int percent = framesTotal > 0 ? int(framesDone * 100 / framesTotal) : 100;
        if (percent == lastPercent)
            return;
        // A terminating signal ends the line from here on.
        if (lastPercent < 0)
            setOpenTerminalLine(fileno(stream));
        lastPercent = percent;
        std::fprintf(stream, "\raxohost: rendering %3d%%", percent);
        std::fflush(stream);
    }

private:
    FILE* const stream;
    int lastPercent = -1;
};

// "1:02:03 (3723 s)", whole seconds rounded up; with decimals, rounded to
// that many ("1:02:02.50 (3722.50 s)").
std::string describeDuration(double seconds, int decimals = 0)
{
    // With decimals 0, 3722.4 s rounds up to 3723 and prints "1:02:03 (3723 s)". With decimals 2,
    // 3722.496 rounds to 3722.50: the 62 whole minutes give hour 1 and minute 2, and the seconds
    // print in width 5 with a leading zero, as "02.50".
    char text[96];
    if (decimals == 0) {
        const int64_t whole = int64_t(std::ceil(seconds));
        std::snprintf(text, sizeof(text), "%lld:%02d:%02d (%lld s)", static_cast<long long>(whole / 3600),
                      int(whole / 60 % 60), int(whole % 60), static_cast<long long>(whole));
        return text;
    }
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(seconds * scale) / scale;
    const int64_t minutes = int64_t(rounded / 60.0);
    std::snprintf(text, sizeof(text), "%lld:%02d:%0*.*f (%.*f s)", static_cast<long long>(minutes / 60),
                  int(minutes % 60), decimals + 3, decimals, rounded - double(minutes) * 60.0, decimals, rounded);
    return text;
}

// The render's length and the limit it passes, with as many decimals as it
// takes for the two to read differently.
std::string describeOverlongRender(double seconds, double limit)
{
    // Decimals go 0, 2, 3 and up to 6, skipping 1. Example: a limit of 10.5 and a render of 10.6
    // both round up to 11 whole seconds, so two decimals are used: 0:00:10.60 against 0:00:10.50.
    // The loop stops at 6 even if both still read alike.
    int decimals = 0;
    while (decimals < 6 && describeDuration(seconds, decimals) == describeDuration(limit, decimals))
        decimals = decimals == 0 ? 2 : decimals + 1;
    return "the render would last " + describeDuration(seconds, decimals) + ", more than the limit of " +
           describeDuration(limit, decimals) + " (--max-seconds raises it)";
}

// "-3.5 dBFS"; the peak of an integer file that clipped is the level the
// instrument asked for, above what the file holds.
std::string describePeak(float peak)
{
    // Zero and negative peaks print as silence. A peak of 0.5 gives 20·log10(0.5) ≈ -6.02, printed
    // as "-6.0 dBFS"; a peak of 1.0 prints as "+0.0 dBFS".
    if (peak <= 0.0f)
        return "-inf dBFS (silence)";
    if (std::isinf(peak))
        return "+inf dBFS";
    char text[32];
    std::snprintf(text, sizeof(text), "%+.1f dBFS", 20.0 * std::log10(double(peak)));
    return text;
}

// One line on standard error: file, length, format, peak, what clipped, and
// which samples were NaN or infinite.
void printRenderSummary(const AudioFileWriter& writer, const std::string& outPath, int32_t sampleRate, FILE* err)
{
    // The length is frames divided by the rate: 88200 frames at 44100 Hz print as 2.00 s.
    const int64_t frames = writer.framesWritten();
    std::fprintf(err, "axohost: wrote %s: %.2f s (%lld frames at %d Hz), %s, peak %s",
                 printableText(outPath).c_str(), double(frames) / sampleRate, static_cast<long long>(frames),
                 int(sampleRate), writer.formatDescription().c_str(), describePeak(writer.peak()).c_str());
    const int64_t clipped = writer.clippedSamples();
    // Clipping is reported only for integer formats; a float file keeps samples above full scale.
    if (writer.holdsIntegers() && clipped > 0)
        std::fprintf(err, "; %lld %s clipped at full scale (float output keeps them: .wav or .aiff without --bits)",
                     static_cast<long long>(clipped), clipped == 1 ? "sample" : "samples");
    const int64_t nonFinite = writer.nonFiniteSamples();
    if (nonFinite > 0)
        std::fprintf(err, "; %lld %s not a number or infinite, %s", static_cast<long long>(nonFinite),
                     nonFinite == 1 ? "sample" : "samples",
                     writer.holdsIntegers() ? "written as 0" : "kept in the float file");
    std::fprintf(err, "\n");
}

// Renders events to a file, which takes the place of an existing one only
// when everything has succeeded.
bool renderToFile(HostedInstrument& instrument, const std::vector<ScheduledMidiEvent>& events, int64_t totalFrames,
                  const std::string& outPath, AudioFileWriter::ChannelLayout layout, const AudioSettings& settings,
                  FILE* err, std::string& error)
{
    // The length check comes before the writer opens, so an overlong render creates no file.
    // Example: 700000000 frames at 44100 Hz last about 15873 s, more than the default 14400.
    const double seconds = double(totalFrames) / settings.sampleRate;
    if (seconds > settings.maximumSeconds) {
        error = describeOverlongRender(seconds, settings.maximumSeconds);
        return false;
    }
    AudioFileWriter writer;
    if (!writer.open(outPath, instrument.outputCount(), layout, settings.sampleRate, settings.encoding,
                     settings.blockSize, totalFrames, error))
        return false;

    // The instrument is active only around the render and is deactivated whether or not rendering
    // succeeded.
    instrument.activate();
    BlockRenderer renderer(instrument);
    renderer.setGarbageFill(settings.garbageFill);
    // Example: at 44100 Hz, a render longer than 441000 frames gets a progress line. This happens
    // only when the error stream is a terminal, so redirected logs hold no carriage-return lines.
    const bool longRender = double(totalFrames) > kLongRenderSeconds * settings.sampleRate;
    std::unique_ptr<TerminalProgress> progress;
    if (longRender && isatty(fileno(err)))
        progress.reset(new TerminalProgress(err));
    const bool rendered = renderer.render(events, totalFrames, writer, progress.get(), error);
    // The progress object is destroyed here, so its line is ended before any error or summary is
    // printed.
    progress.reset();
    instrument.deactivate();

    if (!rendered) {
        // A failed render's output is discarded rather than closed.
        writer.discard();
        return false;
    }
    // Closing can still fail after a complete render. The summary is printed only after the close
    // succeeds.
    if (!writer.close(error))
        return false;
    printRenderSummary(writer, outPath, settings.sampleRate, err);
    return true;
}

// The whole sequence and the tail after its end.
bool renderSequence(HostedInstrument& instrument, const MidiSequence& sequence, const std::string& outPath,
                    AudioFileWriter::ChannelLayout layout, const AudioSettings& settings, FILE* err,
                    std::string& error)
{
    const std::vector<ScheduledMidiEvent> events = sequence.schedule(settings.sampleRate);
    // The tail is rounded to whole frames: 2 s at 44100 Hz adds 88200 frames after the sequence's
    // end frame.
    const int64_t tailFrames = int64_t(std::llround(settings.tailSeconds * settings.sampleRate));
    const int64_t totalFrames = sequence.endFrame(settings.sampleRate) + tailFrames;
    return renderToFile(instrument, events, totalFrames, outPath, layout, settings, err, error);
}

// Every message goes out escaped: the names and words it quotes are the
// user's or a bundle's, and must not reach the terminal as control bytes.
int fail(FILE* err, const std::string& message)
{
    // The return value is the failure status, so a command function can end with return fail(...).
    std::fprintf(err, "axohost: %s\n", printableText(message).c_str());
    return kExitFailure;
}

int usageError(FILE* err, const char* command, const std::string& message)
{
    // Usage errors return their own status, 2. The command name comes from the fixed command table
    // and is printed as it is.
    std::fprintf(err, "axohost %s: %s (see 'axohost %s --help')\n", command, printableText(message).c_str(),
                 command);
    return kExitUsage;
}

// ===========================================================================
// info
// ===========================================================================
const char* kInfoHelp =
    "usage: axohost info BUNDLE\n"
    "\n"
    "Loads the instrument and prints its identity, counts, flags, names,\n"
    "capabilities, programs and parameters (name, value, value text, unit).\n";

// Prints all 32 bits as eight hex digits, then the names of the known bits that are set, joined by
// commas. Bits outside the table appear only in the hex form. When no known bit is set, only the
// hex is printed.
std::string describeFlags(int32_t flags)
{
    struct FlagName
    {
        int32_t bit;
        const char* name;
    };
    static constexpr FlagName kFlagNames[] = {
        {kAxoFlagHasEditor, "editor"},
        {kAxoFlagBlockProcess, "replacing"},
        {kAxoFlagStateData, "state-data"},
        {kAxoFlagInstrument, "instrument"},
        {kAxoFlagDoubleProcess, "double-precision"},
    };
    std::string names;
    for (const FlagName& flag : kFlagNames) {
        if ((flags & flag.bit) == 0)
            continue;
        names += names.empty() ? "" : ", ";
        names += flag.name;
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%08X", unsigned(flags));
    return std::string(hex) + (names.empty() ? "" : " (" + names + ")");
}

const char* capabilityAnswer(int32_t answer)
{
    // A positive answer means yes, a negative one no, and 0 unknown.
    if (answer > 0)
        return "yes";
    if (answer < 0)
        return "no";
    return "unknown";
}

int runInfo(const ParsedArguments& parsed, FILE* out, FILE* err)
{
    // Info takes exactly one positional word, and its option list is empty, so any "--" option
    // word is a usage error.
    if (parsed.positional.size() != 1)
        return usageError(err, "info", "expects one BUNDLE");
    Session session;
    std::string error;
    if (!startSession(session, parsed.positional[0], error))
        return fail(err, error);
    HostedInstrument& instrument = *session.instrument;

    // The names are the bundle's: shown escaped, each on its one line.
    const auto shown = [](const std::string& text) { return printableText(text); };
    const int32_t category = instrument.category();
    // Asked before anything prints, so that a name refused prints nothing.
    const std::string name = shown(instrument.pluginName());
    const std::string maker = shown(instrument.makerName());
    const std::string product = shown(instrument.productTitle());
    std::fprintf(out, "bundle: %s\n", shown(session.bundle.binaryPath()).c_str());
    std::fprintf(out, "name: %s\n", name.c_str());
    std::fprintf(out, "maker: %s\n", maker.c_str());
    std::fprintf(out, "product: %s\n", product.c_str());
    std::fprintf(out, "unique-id: %s (0x%08X)\n", fourCharText(instrument.uniqueId()).c_str(),
                 unsigned(instrument.uniqueId()));
    std::fprintf(out, "version: %d\n", instrument.recordVersion());
    std::fprintf(out, "vendor-version: %d\n", instrument.vendorVersion());
    std::fprintf(out, "interface-version: %d\n", instrument.interfaceVersion());
    std::fprintf(out, "category: %d%s\n", category, category == kAxoCategoryInstrument ? " (instrument)" : "");
    std::fprintf(out, "inputs: %d\n", instrument.inputCount());
    std::fprintf(out, "outputs: %d\n", instrument.outputCount());
    std::fprintf(out, "programs: %d\n", instrument.programCount());
    std::fprintf(out, "parameters: %d\n", instrument.parameterCount());
    std::fprintf(out, "flags: %s\n", describeFlags(instrument.flags()).c_str());
    for (const char* capability : kCapabilitiesAsked)
        std::fprintf(out, "capability %s: %s\n", capability, capabilityAnswer(instrument.queryCapability(capability)));
    // Inputs and outputs are numbered from 1 in the listing; programs and parameters keep their
    // 0-based indexes.
    for (int32_t input = 0; input < instrument.inputCount(); ++input)
        std::fprintf(out, "input %d: %s\n", input + 1, shown(instrument.inputLabel(input)).c_str());
    for (int32_t output = 0; output < instrument.outputCount(); ++output)
        std::fprintf(out, "output %d: %s\n", output + 1, shown(instrument.outputLabel(output)).c_str());
    // The current program is read once, before the loop, and marked on the line whose index
    // matches.
    const int32_t current = instrument.currentProgram();
    for (int32_t program = 0; program < instrument.programCount(); ++program)
        std::fprintf(out, "program %d: %s%s\n", program, shown(instrument.programName(program)).c_str(),
                     program == current ? " (current)" : "");
    // Each parameter's name, value, text and unit are all gathered before its line prints.
    for (int32_t index = 0; index < instrument.parameterCount(); ++index) {
        const std::string parameterName = shown(instrument.parameterName(index));
        const float value = instrument.parameter(index);
        const std::string text = shown(instrument.parameterValueText(index));
        const std::string unit = shown(instrument.parameterUnit(index));
        std::fprintf(out, "parameter %d: name \"%s\", value %.6g, text \"%s\", unit \"%s\"\n", index,
                     parameterName.c_str(), double(value), text.c_str(), unit.c_str());
    }
    return kExitSuccess;
}

// ===========================================================================
// render
// ===========================================================================
const char* kRenderHelp =
    "usage: axohost render BUNDLE --midi FILE.mid --out FILE.wav [options]\n"
    "\n"
    "Plays a Standard MIDI File (every track, tempo map honoured, events at their\n"
    "exact sample offsets) and writes every output of the instrument to an audio\n"
    "file, one channel per output. Then prints one line on standard error: the\n"
    "file, its length, format and peak level, and how many samples an integer\n"
    "format clipped (float samples keep levels above full scale).\n"
    "\n"
    "  --midi FILE      the MIDI file to play (required)\n"
    "  --out FILE       the audio file to write (required); .wav or .wave (RF64\n"
    "                   past 4 GiB), .flac, .aiff, .aif or .aifc; an existing file\n"
    "                   is replaced only on success\n"
    "  --stereo         sum the output pairs into one stereo file\n"
    "  --bits 16|24     integer samples instead of 32-bit float (FLAC: 24 by default)\n"
    "  --rate R         sample rate in Hz (default 44100)\n"
    "  --block N        largest block in frames handed to the instrument (default 512)\n"
    "  --state FILE     restore this state before playing (see 'axohost state')\n"
    "  --tail SECONDS   render this long after the last event (default 2)\n"
    "  --max-seconds S  refuse a render longer than this, tail included (default\n"
    "                   14400: four hours)\n"
    "  --garbage        test mode: fill output buffers with NaN before each block and\n"
    "                   fail when the instrument leaves any unwritten (also when the\n"
    "                   environment variable AXOHOST_GARBAGE is set to anything but 0)\n";

// These names must match the ones runRender reads with has() and value(); any option missing from
// this list is refused as unknown.
const std::vector<OptionSpec> kRenderOptions = {
    {"midi", true}, {"out", true}, {"stereo", false}, {"bits", true}, {"rate", true},
    {"block", true}, {"state", true}, {"tail", true}, {"max-seconds", true}, {"garbage", false},
};

// The arguments, audio settings and output format are all checked before any file is read, so each
// usage error exits with status 2 without loading the bundle. The MIDI file then loads before the
// bundle. A --state file is restored after the rate and block size are set and before renderToFile
// activates the instrument.
int runRender(const ParsedArguments& parsed, FILE* out, FILE* err)
{
    (void)out;
    if (parsed.positional.size() != 1)
        return usageError(err, "render", "expects one BUNDLE");
    if (!parsed.has("midi") || parsed.value("midi").empty())
        return usageError(err, "render", "--midi FILE is required");
    if (!parsed.has("out") || parsed.value("out").empty())
        return usageError(err, "render", "--out FILE is required");
    AudioSettings settings;
    std::string error;
    if (!readAudioSettings(parsed, settings, error))
        return usageError(err, "render", error);
    // formatFor returns 0, with the reason in error, for a file name or encoding it cannot write.
    if (AudioFileWriter::formatFor(parsed.value("out"), settings.encoding, error) == 0)
        return usageError(err, "render", error);

    MidiSequence sequence;
    if (!sequence.loadFile(parsed.value("midi"), error))
        return fail(err, error);

    Session session;
    if (!startAudioSession(session, parsed.positional[0], settings, error))
        return fail(err, error);
    HostedInstrument& instrument = *session.instrument;
    if (parsed.has("state") && !loadInstrumentState(instrument, parsed.value("state"), error))
        return fail(err, error);

    // --stereo sums output pairs into two channels; without it, each output gets its own channel.
    const AudioFileWriter::ChannelLayout layout = parsed.has("stereo") ? AudioFileWriter::ChannelLayout::kStereoSum
                                                                       : AudioFileWriter::ChannelLayout::kOnePerOutput;
    if (!renderSequence(instrument, sequence, parsed.value("out"), layout, settings, err, error))
        return fail(err, error);
    return kExitSuccess;
}

// ===========================================================================
// play
// ===========================================================================
const char* kPlayHelp =
    "usage: axohost play BUNDLE [--out FILE.wav] [options]\n"
    "\n"
    "Renders a short built-in phrase chosen for the instrument (a multi-channel\n"
    "phrase for the synthesizer, a bass line for the bass, a plain phrase for any\n"
    "other instrument) to a stereo file, and prints the summary line of\n"
    "'axohost render' on standard error.\n"
    "\n"
    "  --out FILE       the audio file to write (default demo.wav), with one of the\n"
    "                   extensions 'axohost render' takes\n"
    "  --bits 16|24     integer samples instead of 32-bit float\n"
    "  --rate R         sample rate in Hz (default 44100)\n"
    "  --block N        largest block in frames (default 512)\n"
    "  --tail SECONDS   render this long after the last note (default 2)\n"
    "  --garbage        test mode, as for 'axohost render'\n";

const std::vector<OptionSpec> kPlayOptions = {
    {"out", true}, {"bits", true}, {"rate", true}, {"block", true}, {"tail", true}, {"garbage", false},
};

int runPlay(const ParsedArguments& parsed, FILE* out, FILE* err)
{
    // Play works like render, but with a built-in phrase and a fixed stereo-sum layout. Without
    // --out it writes demo.wav in the current directory, while an explicit empty "--out=" is
    // refused.
    if (parsed.positional.size() != 1)
        return usageError(err, "play", "expects one BUNDLE");
    AudioSettings settings;
    std::string error;
    if (!readAudioSettings(parsed, settings, error))
        return usageError(err, "play", error);
    const std::string outPath = parsed.has("out") ? parsed.value("out") : std::string(kDefaultDemoFile);
    if (outPath.empty())
        return usageError(err, "play", "--out needs a file name");
    if (AudioFileWriter::formatFor(outPath, settings.encoding, error) == 0)
        return usageError(err, "play", error);

    Session session;
    if (!startAudioSession(session, parsed.positional[0], settings, error))
        return fail(err, error);
    HostedInstrument& instrument = *session.instrument;

    // The phrase is chosen from the instrument's unique id, which also names it in the
    // confirmation line.
    const DemoPhrase phrase = demoPhraseFor(instrument.uniqueId());
    const MidiSequence sequence = buildDemoPhrase(phrase);
    if (!renderSequence(instrument, sequence, outPath, AudioFileWriter::ChannelLayout::kStereoSum, settings, err,
                        error))
        return fail(err, error);
    // This confirmation goes to standard output, after the summary line renderSequence printed on
    // the error stream.
    std::fprintf(out, "axohost: wrote the %s for '%s' to %s\n", demoPhraseName(phrase),
                 fourCharText(instrument.uniqueId()).c_str(), printableText(outPath).c_str());
    return kExitSuccess;
}

// ===========================================================================
// state
// ===========================================================================
const char* kStateHelp =
    "usage: axohost state BUNDLE [--load FILE] [--save FILE]\n"
    "\n"
    "Restores and/or saves the instrument's state. An instrument that keeps a state\n"
    "block has it stored byte for byte; for any other the file holds its current\n"
    "program and parameter values as text. With both options the state is loaded\n"
    "first, then saved.\n"
    "\n"
    "  --load FILE      restore the state from FILE\n"
    "  --save FILE      write the state to FILE\n";

const std::vector<OptionSpec> kStateOptions = {{"load", true}, {"save", true}};

int runState(const ParsedArguments& parsed, FILE* out, FILE* err)
{
    // State needs at least one of --load and --save, each with a non-empty name. Load runs before
    // save, so giving both restores one file and writes the result to the other.
    if (parsed.positional.size() != 1)
        return usageError(err, "state", "expects one BUNDLE");
    if (!parsed.has("load") && !parsed.has("save"))
        return usageError(err, "state", "give --save FILE, --load FILE or both");
    if ((parsed.has("load") && parsed.value("load").empty()) || (parsed.has("save") && parsed.value("save").empty()))
        return usageError(err, "state", "--load and --save need a file name");

    Session session;
    std::string error;
    if (!startSession(session, parsed.positional[0], error))
        return fail(err, error);
    HostedInstrument& instrument = *session.instrument;
    // The instrument gets the default rate and block size before its state is touched, as a render
    // sets its own before restoring --state.
    prepareForAudio(instrument, kDefaultSampleRate, kDefaultBlockSize);
    // The kind is decided once, from hasStateData, and names the same thing in both messages.
    const char* const kind = instrument.hasStateData() ? "state block" : "parameter values";
    if (parsed.has("load")) {
        if (!loadInstrumentState(instrument, parsed.value("load"), error))
            return fail(err, error);
        std::fprintf(out, "axohost: loaded the %s from %s\n", kind, printableText(parsed.value("load")).c_str());
    }
    if (parsed.has("save")) {
        if (!saveInstrumentState(instrument, parsed.value("save"), error))
            return fail(err, error);
        std::fprintf(out, "axohost: saved the %s to %s\n", kind, printableText(parsed.value("save")).c_str());
    }
    return kExitSuccess;
}

// ===========================================================================
// editor
// ===========================================================================
const char* kEditorHelp =
    "usage: axohost editor BUNDLE --snapshot FILE.png [--script FILE]\n"
    "\n"
    "Opens the instrument's editor in a window of the headless display (there is\n"
    "no interactive window), runs the event script, idles the editor, draws the\n"
    "window and writes its pixels to FILE.png. Prints the host callbacks in the\n"
    "order they came: begin PARAM, automation PARAM VALUE, end PARAM, idle-request.\n"
    "The clock is virtual and starts at the same reading every run, so one script\n"
    "gives the same picture and output every time.\n"
    "\n"
    "  --snapshot FILE  the PNG to write at the end (required; the name ends .png)\n"
    "  --script FILE    steps to run first, one per line of UTF-8 text without NUL\n"
    "                   bytes ('#' starts a comment); points are in the window's\n"
    "                   top-left coordinates:\n"
    "      down|drag|up X Y [BUTTON] [MODIFIERS]\n"
    "      click X Y [BUTTON] [MODIFIERS] [double]\n"
    "      move X Y                        with no button held (drag moves it then)\n"
    "      wheel X Y DX DY\n"
    "      key KEY [KEYCODE] [MODIFIERS]   a key pressed and released; KEYCODE 0 to 127;\n"
    "                                      KEY as written (shift leaves 'd' a 'd')\n"
    "      type TEXT                       the rest of the line, typed\n"
    "      idle MS                         let MS milliseconds pass (timers fire)\n"
    "      param INDEX VALUE               the host sets a parameter (0 to 1)\n"
    "      menu TITLE/TITLE... | menu cancel   the answer for the next pop-up menu\n"
    "                                      (titles exactly, leading blanks too;\n"
    "                                      a line's trailing blanks are dropped)\n"
    "      panel ok PATH... | panel cancel     the answer for the next file panel\n"
    "      snapshot FILE.png               write the window's pixels now\n"
    "\n"
    "  BUTTON     left (the default), right, middle\n"
    "  MODIFIERS  names joined by '+': shift, control or ctrl, option or alt,\n"
    "             command or cmd (e.g. shift+command)\n"
    "  KEY        one character, or return, tab, space, delete, escape, left,\n"
    "             right, up, down, home, end, pageup, pagedown, f1 to f12\n";

const std::vector<OptionSpec> kEditorOptions = {{"snapshot", true}, {"script", true}};

// 16 << 20 is 16777216 bytes; readWholeFile reports a larger script as over 16 MiB.
constexpr size_t kLargestScriptBytes = 16u << 20;

// Where the clock stands when the bundle loads: the same every run.
constexpr uint64_t kEditorClockStart = 1000ull * 1000000000ull;

void printCallbacks(const HostCallbackLog& log, FILE* out)
{
    // Prints one line per recorded callback, in the order they were logged. Automation values
    // print with six decimals, for example "automation 3 0.500000".
    for (const CallbackRecord& r : log.records) {
        switch (r.kind) {
        case CallbackKind::kBeginEdit:
            std::fprintf(out, "begin %d\n", r.parameter);
            break;
        case CallbackKind::kAutomation:
            std::fprintf(out, "automation %d %.6f\n", r.parameter, double(r.value));
            break;
        case CallbackKind::kEndEdit:
            std::fprintf(out, "end %d\n", r.parameter);
            break;
        case CallbackKind::kIdle:
            std::fprintf(out, "idle-request\n");
            break;
        }
    }
}

int runEditor(const ParsedArguments& parsed, FILE* out, FILE* err)
{
    // All arguments are validated, and the script is read and parsed, before the bundle loads, so
    // a bad script ends the command first. The clock scope is declared before the session and the
    // editor, so it is destroyed after both.
    if (parsed.positional.size() != 1)
        return usageError(err, "editor", "expects one BUNDLE");
    if (!parsed.has("snapshot") || parsed.value("snapshot").empty())
        return usageError(err, "editor", "--snapshot FILE.png is required");
    if (!namesPngFile(parsed.value("snapshot")))
        return usageError(err, "editor", "--snapshot writes a PNG file: its name must end .png");
    if (parsed.has("script") && parsed.value("script").empty())
        return usageError(err, "editor", "--script needs a file name");

    std::string error;
    std::vector<EditorScriptStep> steps;
    if (parsed.has("script")) {
        std::vector<uint8_t> bytes;
        if (!readWholeFile(parsed.value("script"), "script", kLargestScriptBytes, bytes, error))
            return fail(err, error);
        // The bytes become one string, and parseEditorScript parses the whole script at once.
        if (!parseEditorScript(std::string(bytes.begin(), bytes.end()), steps, error))
            return fail(err, "script " + parsed.value("script") + ", " + error);
    }

    axo::standin::VirtualClockScope clock;
    // The reading is set before startSession, so the bundle and its editor see the same starting
    // time on every run.
    axo::standin::setVirtualClockNanoseconds(kEditorClockStart);
    // Declared in this order: the editor closes before the instrument and
    // the bundle go.
    Session session;
    if (!startSession(session, parsed.positional[0], error))
        return fail(err, error);
    HostedInstrument& instrument = *session.instrument;
    prepareForAudio(instrument, kDefaultSampleRate, kDefaultBlockSize);
    EditorSession editor;
    if (!editor.open(instrument, error))
        return fail(err, error);

    // The editor closes before the callbacks print: an edit it ends as it
    // closes (a button still held) prints with the others.
    if (!editor.runScript(steps, error)) {
        // After a failed step, the editor still closes and the callbacks logged so far are
        // printed. runScript's "line N: why" then follows the script's name in the error.
        editor.close();
        printCallbacks(instrument.callbacks(), out);
        return fail(err, "script " + parsed.value("script") + ", " + error);
    }
    // The snapshot result is kept while the editor closes and the callbacks print, so they are
    // printed whether or not writing succeeded.
    const bool written = editor.writeSnapshot(parsed.value("snapshot"), error);
    editor.close();
    printCallbacks(instrument.callbacks(), out);
    return written ? kExitSuccess : fail(err, error);
}

// ===========================================================================
// entry
// ===========================================================================
const char* kMainHelp =
    "usage: axohost COMMAND BUNDLE [options]\n"
    "       axohost help [COMMAND]\n"
    "\n"
    "A command-line host for AXO 2.4 instruments. BUNDLE is an instrument bundle\n"
    "folder (NAME.bundle). Options may come before or after it; '--' ends them.\n"
    "Exit status: 0 success, 1 failure (one line on standard error), 2 usage error.\n"
    "\n"
    "commands:\n"
    "  info     print the instrument's identity, programs and parameters\n"
    "  render   play a Standard MIDI File into an audio file\n"
    "  play     render a short built-in phrase to a stereo file\n"
    "  state    save or restore the instrument's state\n"
    "  editor   open the editor headless, run an event script, write a snapshot\n"
    "\n"
    "'axohost help COMMAND' or 'axohost COMMAND --help' describes each command.\n";

// One table entry per command: its name, help text, reference page and accepted options, plus the
// function that runs it with the parsed arguments and the output and error streams.
struct Command
{
    const char* name;
    const char* help;
    const char* referencePage;  // in docs/
    const std::vector<OptionSpec>* options;
    int (*run)(const ParsedArguments&, FILE*, FILE*);
};

constexpr const char* kMainReferencePage = "host.md";

// A help is the short form; it ends with where the whole description is.
void printHelp(const char* help, const char* referencePage, FILE* stream)
{
    // The short help goes out unchanged, followed by one line naming the page under docs/.
    std::fputs(help, stream);
    std::fprintf(stream, "\nThe full reference: docs/%s in the project's folder.\n", referencePage);
}

const std::vector<OptionSpec> kNoOptions;

// Commands are looked up by exact name in this order. Only editor has a reference page of its own.
const Command kCommands[] = {
    {"info", kInfoHelp, kMainReferencePage, &kNoOptions, runInfo},
    {"render", kRenderHelp, kMainReferencePage, &kRenderOptions, runRender},
    {"play", kPlayHelp, kMainReferencePage, &kPlayOptions, runPlay},
    {"state", kStateHelp, kMainReferencePage, &kStateOptions, runState},
    {"editor", kEditorHelp, "editor-scripts.md", &kEditorOptions, runEditor},
};

const Command* findCommand(const std::string& name)
{
    for (const Command& candidate : kCommands) {
        if (name == candidate.name)
            return &candidate;
    }
    return nullptr;
}

int unknownCommand(FILE* err, const std::string& name)
{
    // A first word that starts with '-' and is longer than one character, such as "-v", is
    // reported as an unknown option; "-" alone is reported as an unknown command.
    if (name.size() > 1 && name[0] == '-')
        std::fprintf(err, "axohost: unknown option %s (see 'axohost --help')\n", printableText(quoted(name)).c_str());
    else
        std::fprintf(err, "axohost: unknown command %s (see 'axohost --help')\n", printableText(quoted(name)).c_str());
    return kExitUsage;
}

int runCommandLine(int argc, const char* const* argv, FILE* out, FILE* err)
{
    // With no arguments, the main help goes to the error stream with status 2. "--help", "-h" or a
    // bare "help" print it to standard output with status 0.
    if (argc < 2) {
        printHelp(kMainHelp, kMainReferencePage, err);
        return kExitUsage;
    }
    const std::string commandName = argv[1];
    if (commandName == "--help" || commandName == "-h" || (commandName == "help" && argc == 2)) {
        printHelp(kMainHelp, kMainReferencePage, out);
        return kExitSuccess;
    }
    if (commandName == "help") {
        // argc is above 2 here, since a bare "help" returned above, so argv[2] exists. "help help"
        // shows the main help even when more words follow, because this test comes before the
        // count check.
        const std::string topic = argv[2];
        // The main help is help's own.
        if (topic == "--help" || topic == "-h" || topic == "help") {
            printHelp(kMainHelp, kMainReferencePage, out);
            return kExitSuccess;
        }
        // More than one topic is a usage error: "axohost help render play" exits with 2.
        if (argc > 3) {
            std::fprintf(err, "axohost help: takes one COMMAND (see 'axohost --help')\n");
            return kExitUsage;
        }
        const Command* const described = findCommand(topic);
        if (described == nullptr)
            return unknownCommand(err, topic);
        printHelp(described->help, described->referencePage, out);
        return kExitSuccess;
    }
    const Command* const command = findCommand(commandName);
    if (command == nullptr)
        return unknownCommand(err, commandName);

    // Every word after the command name is parsed, so options may come before or after BUNDLE.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    ParsedArguments parsed;
    std::string error;
    const bool parsedOk = parseArguments(arguments, *command->options, parsed, error);
    // Help is checked before the parse result. "render --help --bogus" prints help, because --help
    // was seen before parsing stopped; "render --bogus --help" is a usage error.
    if (parsed.help) {
        printHelp(command->help, command->referencePage, out);
        return kExitSuccess;
    }
    if (!parsedOk)
        return usageError(err, command->name, error);
    // A size too large to allocate ends the command like any failure: what it
    // started to write is removed as the stack unwinds.
    try {
        // bad_alloc and length_error fall through to the single "out of memory" message below, and
        // an InstrumentAnswerError prints its own text. No other exception type is caught here.
        return command->run(parsed, out, err);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (const InstrumentAnswerError& refused) {
        return fail(err, refused.what());
    }
    return fail(err, "out of memory");
}

} // namespace

int runAxohost(int argc, const char* const* argv, FILE* out, FILE* err)
{
    // The command runs first; a failing status is returned unchanged, and only a success can turn
    // into a failure below.
    const int status = runCommandLine(argc, argv, out, err);
    // As for the standard tools, output that never got out (a full disk, a
    // file size limit) is a failure, not a silent loss.
    errno = 0;
    // errno was cleared just before, so a non-zero reason comes from this flush. ferror also
    // catches an error from an earlier write to the stream.
    const bool flushed = std::fflush(out) == 0;
    const int reason = errno;
    if (status != kExitSuccess || (flushed && !std::ferror(out)))
        return status;
    // Example: info redirected to a full disk ends with status 1 and "cannot write standard
    // output", followed by the system's reason when one was set.
    return fail(err, std::string("cannot write standard output") +
                         (reason != 0 ? std::string(": ") + systemReason(reason) : std::string()));
}
