// The host core without loading anything: a probe instrument built into this
// test stands behind a hand-made effect record and records what the host does.
#include "host/AudioFileWriter.h"
#include "host/BlockRenderer.h"
#include "host/EditorSession.h"
#include "host/FileBytes.h"
#include "host/HostedInstrument.h"
#include "host/MidiSequence.h"
#include "host/ReplacementFile.h"
#include "host/StateFile.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <sndfile.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The probe instrument
// ---------------------------------------------------------------------------
struct Delivery
{
    // Index of the block this event came before. It is the count of process calls already made
    // when the event list arrived, so events handed over ahead of the first block carry 0.
    int64_t block;
    // Offset inside that block, copied from the event as delivered. With the block index it gives
    // the absolute frame: at 256 frames a block, block 3 offset 232 is frame 1000.
    int32_t delta;
    uint8_t status;
    uint8_t key;
    // Compares field by field, so whole vectors of deliveries can be checked with EXPECT_EQ and
    // printed when they differ.
    bool operator==(const Delivery& other) const
    {
        return block == other.block && delta == other.delta && status == other.status && key == other.key;
    }
};

// Stands in for an instrument. The effect record's entry points all reach back to this object
// through effectObject, and each one answers from these fields or writes into them. Tests can thus
// both steer what the host sees and check what the host did.
struct Probe
{
    // The record handed to the host. SetUp fills its entry points, counts and flags before every
    // test.
    AxoEffectRecord record {};
    // The host callback captured by probeEntry, used to call into the host the way an instrument
    // would.
    AxoCallback callback = nullptr;
    // Lifecycle requests as readable strings such as "rate 44100", in the order they came. Tests
    // compare the whole vector.
    std::vector<std::string> calls;
    // Holds one frame count per process call. Its size also gives the block index stamped on each
    // delivery.
    std::vector<int32_t> processFrames;
    std::vector<Delivery> deliveries;
    // The last block size the host announced through the set-block-size request.
    int32_t announcedBlock = 0;
    int32_t currentProgram = 0;
    // Backing store for the three parameters the record declares. Indexes outside 0 to 2 are
    // ignored on set and read back as 0.
    float parameters[3] = {0.0f, 0.0f, 0.0f};
    bool leaveGap = false;  // never writes the last frame of output 2
    // Absolute frame count produced so far, so each sample written encodes its position across
    // blocks.
    int64_t framesDone = 0;
    int32_t automationPerBlock = 0;  // host automation calls made from inside process
    void* stateData = nullptr;       // what request 23 answers
    intptr_t stateSize = 0;
    AxoEditorRect editorRect {};     // what request 13 answers; request 14 adds no view
    // Pointer to one of the record's count fields. When set, the open request overwrites that
    // field with valueAtOpen, to model a record that changes its counts while it opens.
    int32_t AxoEffectRecord::*countAtOpen = nullptr;  // set to valueAtOpen by request 0
    int32_t valueAtOpen = 0;
};

// The entry functions receive only the host callback, so probeEntry finds the fixture's probe
// through this global. SetUp points it at the fixture and TearDown clears it.
Probe* probe = nullptr;

Probe& probeOf(AxoEffectRecord* record)
{
    // Every entry point recovers its probe from the record, which SetUp points back at the owning
    // Probe.
    return *static_cast<Probe*>(record->effectObject);
}

// Answers the host's requests. Codes not listed fall to the default and return 0.
intptr_t probeRequest(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value, void* pointer,
                      float option)
{
    (void)index;
    Probe& p = probeOf(record);
    switch (code) {
    case kAxoRequestOpen:
        p.calls.push_back("open");
        // Writes the chosen count into the live record, so the host sees the new value when it
        // reads the record after opening.
        if (p.countAtOpen != nullptr)
            p.record.*p.countAtOpen = p.valueAtOpen;
        return 0;
    case kAxoRequestClose:
        p.calls.push_back("close");
        return 1;
    case kAxoRequestSetProgram:
        // Out-of-range program numbers are dropped without notice and the current program stays.
        // With programCount 4, a request for 4 keeps whatever was set before.
        if (value >= 0 && value < p.record.programCount)
            p.currentProgram = int32_t(value);
        return 0;
    case kAxoRequestGetProgram:
        return p.currentProgram;
    case kAxoRequestSetSampleRate:
        // The rate arrives in the float argument, not in value, and is truncated to an int for the
        // log.
        p.calls.push_back("rate " + std::to_string(int(option)));
        return 0;
    case kAxoRequestSetBlockSize:
        p.announcedBlock = int32_t(value);
        p.calls.push_back("block " + std::to_string(value));
        return 0;
    case kAxoRequestSetActive:
        p.calls.push_back(value != 0 ? "activate" : "deactivate");
        return 0;
    // Hands over the state block by writing a pointer through the pointer argument and returning
    // its size. The host then reads stateSize bytes from stateData, which tests aim at guarded or
    // oversized memory.
    case kAxoRequestGetStateData:
        *static_cast<void**>(pointer) = p.stateData;
        return p.stateSize;
    // Returns the editor rect the same way, as a pointer to the probe's own rect, so tests can
    // change its size between opens.
    case kAxoRequestEditorGetRect:
        *static_cast<AxoEditorRect**>(pointer) = &p.editorRect;
        return 1;
    case kAxoRequestEditorOpen:
        return 1;
    case kAxoRequestProcessEvents: {
        const AxoEventList* const list = static_cast<const AxoEventList*>(pointer);
        // Reads each event as a MIDI event and logs the block it precedes, its offset and its
        // first two bytes.
        for (int32_t i = 0; i < axoEventCount(list); ++i) {
            const AxoMidiEvent* const midi = reinterpret_cast<const AxoMidiEvent*>(axoEventAt(list, i));
            p.deliveries.push_back({int64_t(p.processFrames.size()), midi->deltaFrames, midi->midiData[0],
                                    midi->midiData[1]});
        }
        return 1;
    }
    default:
        return 0;
    }
}

// Writes output sample channel * 100000 + absolute frame, so output 2 holds 101000 at frame 1000.
// A sink can then tell whether any frame was lost, repeated or misordered.
void probeProcess(AxoEffectRecord* record, float** inputs, float** outputs, int32_t frames)
{
    (void)inputs;
    Probe& p = probeOf(record);
    p.processFrames.push_back(frames);
    for (int32_t channel = 0; channel < p.record.outputCount; ++channel) {
        // With leaveGap set, output 2 keeps the host's own values in the last frame of every
        // block. The garbage-fill check has to catch exactly this.
        const int32_t written = p.leaveGap && channel == 1 ? frames - 1 : frames;
        for (int32_t frame = 0; frame < written; ++frame)
            outputs[channel][frame] = float(channel * 100000 + p.framesDone + frame);
    }
    // Advanced after writing, so the next block continues the count where this one stopped.
    p.framesDone += frames;
    // Calls back into the host from inside the audio call, to test what the host does with
    // automation that arrives there.
    for (int32_t i = 0; i < p.automationPerBlock; ++i)
        p.callback(record, kAxoHostAutomate, 0, 0, nullptr, 0.5f);
}

void probeSetParameter(AxoEffectRecord* record, int32_t index, float value)
{
    // Indexes outside the three stored parameters are ignored.
    if (index >= 0 && index < 3)
        probeOf(record).parameters[index] = value;
}

float probeGetParameter(AxoEffectRecord* record, int32_t index)
{
    return index >= 0 && index < 3 ? probeOf(record).parameters[index] : 0.0f;
}

AxoEffectRecord* probeEntry(AxoCallback callback)
{
    // Keeps the host's callback so tests can later call the host as this instrument.
    probe->callback = callback;
    return &probe->record;
}

// Stands for an instrument whose entry gives no record. The host is expected to report a refusal.
AxoEffectRecord* refusingEntry(AxoCallback)
{
    return nullptr;
}

AxoEffectRecord* foreignEntry(AxoCallback)
{
    // Static so the pointer stays valid after return. Its magic differs from kAxoMagic, so the
    // host is expected to reject it as not an effect record.
    static AxoEffectRecord foreign {};
    foreign.magic = axoFourCC('N', 'o', 'p', 'e');
    return &foreign;
}

class HostCore : public ::testing::Test
{
protected:
    // Rebuilds the record's entry points, counts and flags. Some tests call it again inside a
    // loop: the record is restored, but calls and the other logged fields stay unless they are
    // cleared too.
    void SetUp() override
    {
        probe = &state;
        state.record.magic = kAxoMagic;
        state.record.requestEntry = probeRequest;
        state.record.processEntry = probeProcess;
        state.record.setParameterEntry = probeSetParameter;
        state.record.getParameterEntry = probeGetParameter;
        state.record.effectObject = &state;
        state.record.programCount = 4;
        state.record.parameterCount = 3;
        state.record.inputCount = 0;
        state.record.outputCount = 2;
        // Block processing plus the instrument flag. The editor test adds kAxoFlagHasEditor on top
        // of these.
        state.record.flags = kAxoFlagBlockProcess | kAxoFlagInstrument;
        state.record.uniqueId = axoFourCC('P', 'r', 'o', 'b');
    }
    void TearDown() override { probe = nullptr; }

    // Runs the host through open, sample rate, block size and activate, in the order the lifecycle
    // test expects to see logged. If creation fails, the error reaches the test output and a null
    // pointer comes back.
    std::unique_ptr<HostedInstrument> startProbe(int32_t rate, int32_t blockSize)
    {
        std::string error;
        std::unique_ptr<HostedInstrument> instrument = HostedInstrument::create(probeEntry, error);
        EXPECT_TRUE(instrument) << error;
        if (instrument) {
            instrument->open();
            instrument->setSampleRate(float(rate));
            instrument->setBlockSize(blockSize);
            instrument->activate();
        }
        return instrument;
    }

    Probe state;
};

// Keeps every block it is handed, one vector per output.
class CollectingSink : public RenderSink
{
public:
    // Appends each block to one vector per output, growing the list to the largest output count
    // seen. It never fails, so any render failure comes from the renderer itself.
    bool consume(const float* const* outputs, int32_t outputCount, int32_t frames, std::string&) override
    {
        if (channels.size() < size_t(outputCount))
            channels.resize(size_t(outputCount));
        for (int32_t channel = 0; channel < outputCount; ++channel)
            channels[size_t(channel)].insert(channels[size_t(channel)].end(), outputs[channel],
                                             outputs[channel] + frames);
        return true;
    }
    std::vector<std::vector<float>> channels;
};

ScheduledMidiEvent noteOnAt(int64_t frame, uint8_t key)
{
    // Note-on on the first MIDI channel, velocity 100, at an absolute frame.
    return {frame, {0x90, key, 100}};
}

// ---------------------------------------------------------------------------
// Host callback and instrument lifecycle
// ---------------------------------------------------------------------------
TEST_F(HostCore, CallbackAnswersVersionNamesCapabilitiesAndRecordsEdits)
{
    // The version query is answered even with no record, before any instrument exists.
    EXPECT_EQ(axohostCallback(nullptr, kAxoHostVersion, 0, 0, nullptr, 0.0f), 2400);
    const std::unique_ptr<HostedInstrument> instrument = startProbe(48000, 256);
    ASSERT_TRUE(instrument);
    AxoEffectRecord* const record = &state.record;
    const AxoCallback host = state.callback;

    // Writable arrays, because the supports query takes a non-const pointer to the name it asks
    // about.
    char sizeWindow[] = "sizeWindow";
    char sendEvents[] = "sendAxoMidiEvent";
    struct Case
    {
        int32_t code;
        void* pointer;
        intptr_t expected;
    };
    // Rate and block size must come back as the values startProbe passed. Supports answers 1 only
    // for the event-sending name, and 0 for an unknown or null name. Resize, folder and the
    // unknown code 99 all answer 0.
    const Case cases[] = {
        {kAxoHostVersion, nullptr, 2400},
        {kAxoHostGetSampleRate, nullptr, 48000},
        {kAxoHostGetBlockSize, nullptr, 256},
        {kAxoHostSupports, sendEvents, 1},
        {kAxoHostSupports, sizeWindow, 0},
        {kAxoHostSupports, nullptr, 0},
        {kAxoHostResizeWindow, nullptr, 0},
        {kAxoHostGetFolder, nullptr, 0},
        {99, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host(record, c.code, 0, 0, c.pointer, 0.0f), c.expected) << "host code " << c.code;

    // The name query writes into a kAxoNameTextSize buffer. It starts zero-filled, so any leftover
    // bytes would show in the string comparison.
    char text[kAxoNameTextSize] = {};
    EXPECT_EQ(host(record, kAxoHostCode33, 0, 0, text, 0.0f), 1);
    EXPECT_STREQ(text, "axohost");

    // Parameter 7 lies past the probe's three parameters, and the log is expected to keep it
    // anyway.
    host(record, kAxoHostBeginEdit, 7, 0, nullptr, 0.0f);
    host(record, kAxoHostAutomate, 7, 0, nullptr, 0.25f);
    host(record, kAxoHostAutomate, 7, 0, nullptr, 0.5f);
    host(record, kAxoHostEndEdit, 7, 0, nullptr, 0.0f);
    host(record, kAxoHostIdle, 0, 0, nullptr, 0.0f);
    const HostCallbackLog& log = instrument->callbacks();
    // One order across kinds, as the editor command prints them.
    ASSERT_EQ(log.records.size(), 5u);
    // Begin edit, both automations, end edit and the idle request must appear in the order they
    // were made, not grouped by kind.
    const CallbackKind kinds[] = {CallbackKind::kBeginEdit, CallbackKind::kAutomation, CallbackKind::kAutomation,
                                  CallbackKind::kEndEdit, CallbackKind::kIdle};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(log.records[i].kind, kinds[i]) << "record " << i;
    EXPECT_EQ(log.records[1].parameter, 7);
    EXPECT_FLOAT_EQ(log.records[1].value, 0.25f);
    EXPECT_FLOAT_EQ(log.records[2].value, 0.5f);
    EXPECT_EQ(log.records[3].parameter, 7);
    // Idle requests are also counted apart from the records.
    EXPECT_EQ(log.idleRequests, 1);
}

// The log never grows inside an audio call; the editor calls back outside
// one, and every record of a long drag is kept.
TEST_F(HostCore, CallbackLogGrowsOnlyOutsideTheAudioCall)
{
    // Sets up 10,000 automation calls made from inside one process call.
    const std::unique_ptr<HostedInstrument> instrument = startProbe(48000, 256);
    ASSERT_TRUE(instrument);
    constexpr int32_t kMany = 10000;
    state.automationPerBlock = kMany;
    std::vector<float> left(256), right(256);
    float* outputs[] = {left.data(), right.data()};
    instrument->process(nullptr, outputs, 256);
    const size_t kept = instrument->callbacks().records.size();
    // Fewer than all are kept, and the dropped count must make up the rest exactly, so every call
    // is accounted for.
    EXPECT_LT(kept, size_t(kMany));
    EXPECT_EQ(kept + size_t(instrument->callbacks().droppedRecords), size_t(kMany));

    // Clearing also resets the dropped count, which is checked below as 0.
    instrument->clearCallbacks();
    // The same 10,000 calls made outside any audio call must all be kept.
    for (int32_t i = 0; i < kMany; ++i)
        state.callback(&state.record, kAxoHostAutomate, 1, 0, nullptr, 0.25f);
    EXPECT_EQ(instrument->callbacks().records.size(), size_t(kMany));
    EXPECT_EQ(instrument->callbacks().droppedRecords, 0);
}

TEST_F(HostCore, RefusedOrForeignRecordsGiveAClearError)
{
    std::string error;
    // A null record and a record with the wrong magic each fail creation, and each error must say
    // which.
    EXPECT_FALSE(HostedInstrument::create(refusingEntry, error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(HostedInstrument::create(foreignEntry, error));
    EXPECT_NE(error.find("not an effect record"), std::string::npos) << error;
}

// Counts at the most this host takes are taken; one more, or a negative one,
// refuses the record, which is closed again. So does one that the record
// gives as it opens; one it gives later is never taken.
TEST_F(HostCore, RecordCountsAreTakenUpToTheHostsBounds)
{
    struct Case
    {
        // Pointer to the record field under test, so one table covers programs, parameters, inputs
        // and outputs.
        int32_t AxoEffectRecord::*count;
        int32_t value;
        const char* refusal;  // null when taken
    };
    // Bounds taken from the expected messages: 0 to 1,048,576 (1 << 20) programs and parameters,
    // and 0 to 1024 inputs and outputs. One past the bound, -1 or INT32_MIN must be refused.
    const Case cases[] = {
        {&AxoEffectRecord::programCount, 1 << 20, nullptr},
        {&AxoEffectRecord::programCount, (1 << 20) + 1, "gives 1048577 programs (this host takes 0 to 1048576)"},
        {&AxoEffectRecord::parameterCount, 1 << 20, nullptr},
        {&AxoEffectRecord::parameterCount, (1 << 20) + 1, "gives 1048577 parameters"},
        {&AxoEffectRecord::parameterCount, -1, "gives -1 parameters"},
        {&AxoEffectRecord::inputCount, 1024, nullptr},
        {&AxoEffectRecord::inputCount, 1025, "gives 1025 inputs (this host takes 0 to 1024)"},
        {&AxoEffectRecord::outputCount, 0, nullptr},
        {&AxoEffectRecord::outputCount, 1024, nullptr},
        {&AxoEffectRecord::outputCount, 1025, "gives 1025 outputs"},
        {&AxoEffectRecord::outputCount, int32_t(0x80000000u), "gives -2147483648 outputs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        // Fresh probe and record for each case, since the refusal path closes the record and
        // leaves its calls logged.
        state = Probe();
        SetUp();
        state.record.*c.count = c.value;
        std::string error;
        std::unique_ptr<HostedInstrument> instrument = HostedInstrument::create(probeEntry, error);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(instrument) << error;
            EXPECT_EQ(instrument->recordProblem(), "");
            continue;
        }
        EXPECT_FALSE(instrument);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        // A refused record must be closed, and only closed: no open request reaches it.
        EXPECT_EQ(state.calls, std::vector<std::string> {"close"});

        // The same count given as the record opens.
        state = Probe();
        SetUp();
        // Second phase: the counts are valid at create but changed by the open request. Creation
        // succeeds, and the problem shows up after open through recordProblem.
        state.countAtOpen = c.count;
        state.valueAtOpen = c.value;
        instrument = HostedInstrument::create(probeEntry, error);
        ASSERT_TRUE(instrument) << error;
        instrument->open();
        EXPECT_NE(instrument->recordProblem().find(c.refusal), std::string::npos) << instrument->recordProblem();

        // And once it is open: the count taken at the open stands.
        state = Probe();
        SetUp();
        instrument = HostedInstrument::create(probeEntry, error);
        ASSERT_TRUE(instrument) << error;
        instrument->open();
        // Third phase: the count is changed after open. The host must keep what it read at open: 4
        // programs, 3 parameters, 0 inputs and 2 outputs from SetUp.
        state.record.*c.count = c.value;
        EXPECT_EQ(instrument->recordProblem(), "");
        EXPECT_EQ((std::vector<int32_t> {instrument->programCount(), instrument->parameterCount(),
                                         instrument->inputCount(), instrument->outputCount()}),
                  (std::vector<int32_t> {4, 3, 0, 2}));
    }
}

// A state block is copied up to what a state file holds, and only when all
// the bytes the instrument gives are there.
TEST_F(HostCore, StateBlocksAreTakenOnlyWithinBoundsAndWhereTheirBytesAre)
{
    const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 64);
    ASSERT_TRUE(instrument);
    // Filled to the largest size a state is taken at; the refusal of one byte more shows this is
    // 67,108,864. The last byte differs, so a short copy fails the comparison.
    std::vector<uint8_t> largest(HostedInstrument::kLargestStateBytes, 0x5A);
    largest.back() = 0xA5;
    const long page = sysconf(_SC_PAGESIZE);
    // Maps two pages and makes the second inaccessible, so any read past the first page's end
    // faults.
    uint8_t* const pages = static_cast<uint8_t*>(
        mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, size_t(page), PROT_NONE), 0);
    // The last 16 bytes before the guard page. A 16-byte state is fully readable, while a 17-byte
    // one reaches one byte into the guard.
    uint8_t* const beforeGap = pages + page - 16;
    std::memset(beforeGap, 7, 16);
    struct Case
    {
        void* data;
        intptr_t size;
        const char* refusal;  // null when taken
    };
    // The 16-byte and largest blocks must be copied whole. One byte over the largest is refused by
    // size, and 17 bytes at the page edge as unreadable. A null pointer, zero size and negative
    // size all read as no state.
    const Case cases[] = {
        {beforeGap, 16, nullptr},
        {largest.data(), intptr_t(largest.size()), nullptr},
        {largest.data(), intptr_t(largest.size()) + 1, "is 67108865 bytes, more than the 64 MiB a state file holds"},
        {beforeGap, 17, "the instrument's state block of 17 bytes is not all there to read"},
        {nullptr, 16, "the instrument handed over no state"},
        {beforeGap, 0, "the instrument handed over no state"},
        {beforeGap, -16, "the instrument handed over no state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size));
        state.stateData = c.data;
        state.stateSize = c.size;
        std::vector<uint8_t> block;
        std::string error;
        // On refusal the output vector must stay empty, not hold a partial copy.
        const bool taken = instrument->saveStateData(block, error);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(taken) << error;
            ASSERT_EQ(block.size(), size_t(c.size));
            EXPECT_EQ(std::memcmp(block.data(), c.data, block.size()), 0);
        } else {
            EXPECT_FALSE(taken);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_TRUE(block.empty());
        }
    }
    munmap(pages, size_t(page) * 2);
}

// The editor's window is held to the bitmap bounds: 16,384 points a side and
// 64 Mi (67,108,864) in all, so 8,192 x 8,192 opens and 8,193 x 8,192 does not.
TEST_F(HostCore, AnEditorOpensUpToTheBitmapBoundsAndNoLarger)
{
    // Without this flag no editor is expected. It is set before startProbe so creation sees it.
    state.record.flags |= kAxoFlagHasEditor;
    const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 64);
    ASSERT_TRUE(instrument);
    // 8192 x 8192 is exactly 67,108,864 points, while 8193 x 8192 is 67,117,056, over the total.
    // 16384 x 1 sits at the side limit, and 16385 on either side is over it.
    const struct
    {
        int16_t width;
        int16_t height;
        bool opens;
    } cases[] = {
        {8192, 8192, true}, {8193, 8192, false}, {8192, 8193, false},
        {16384, 1, true},   {16385, 1, false},   {1, 16385, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The rect the probe answers. A fresh EditorSession opens against it in each case.
        state.editorRect = {0, 0, c.height, c.width};
        EditorSession editor;
        std::string error;
        EXPECT_EQ(editor.open(*instrument, error), c.opens) << error;
        if (!c.opens) {
            EXPECT_NE(error.find(", larger than a window this host opens (16384 a side, 67108864 points in all)"),
                      std::string::npos)
                << error;
        }
    }
}

TEST_F(HostCore, DrivesTheLifecycleInOrderAndClosesOnDestruction)
{
    std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 128);
    ASSERT_TRUE(instrument);
    // Destroying the instrument while it is active must deactivate it before closing, as the last
    // two entries of the expected log show.
    instrument.reset();  // still active: deactivated, then closed
    const std::vector<std::string> expected = {"open", "rate 44100", "block 128", "activate", "deactivate", "close"};
    EXPECT_EQ(state.calls, expected);
}

// ---------------------------------------------------------------------------
// Block rendering
// ---------------------------------------------------------------------------
TEST_F(HostCore, BlocksNeverExceedTheAnnouncedSize)
{
    struct Case
    {
        int32_t blockSize;
        int64_t totalFrames;
    };
    // 2048 frames at 512 give four full blocks, and 2049 add a final 1-frame block. 100 frames fit
    // one short block, and 1-frame blocks give five calls. 0 frames mean no process call and an
    // empty sink.
    const Case cases[] = {{512, 2048}, {512, 2049}, {512, 100}, {1, 5}, {64, 0}};
    for (const Case& c : cases) {
        SetUp();
        // SetUp does not clear the probe's logs, so the block log and frame counter are reset by
        // hand.
        state.processFrames.clear();
        state.framesDone = 0;
        const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, c.blockSize);
        ASSERT_TRUE(instrument);
        BlockRenderer renderer(*instrument);
        CollectingSink sink;
        std::string error;
        ASSERT_TRUE(renderer.render({}, c.totalFrames, sink, nullptr, error)) << error;

        // Every block must be positive and no larger than announced, and all but the last must be
        // full. The sizes must add up to the requested total.
        int64_t sum = 0;
        for (size_t i = 0; i < state.processFrames.size(); ++i) {
            const int32_t frames = state.processFrames[i];
            EXPECT_LE(frames, c.blockSize);
            EXPECT_GT(frames, 0);
            if (i + 1 < state.processFrames.size()) {
                EXPECT_EQ(frames, c.blockSize) << "only the last block may be short";
            }
            sum += frames;
        }
        EXPECT_EQ(sum, c.totalFrames) << "block " << c.blockSize;
        // Every frame reached the sink once, in order.
        const int64_t collected = sink.channels.empty() ? 0 : int64_t(sink.channels[1].size());
        ASSERT_EQ(collected, c.totalFrames);
        for (int64_t frame = 0; frame < collected; ++frame)
            ASSERT_EQ(sink.channels[1][size_t(frame)], float(100000 + frame));
    }
}

TEST_F(HostCore, EventsArriveBeforeTheirBlockAtTheirExactOffset)
{
    const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 256);
    ASSERT_TRUE(instrument);
    // At block size 256, frames 0 and 255 fall in block 0, 256 and 257 in block 1, and 1000 and
    // 1023 in block 3 (frames 768 to 1023). Frame 1024 is past a 1024-frame render.
    const std::vector<ScheduledMidiEvent> events = {
        noteOnAt(0, 60),    noteOnAt(255, 61),  noteOnAt(256, 62),  noteOnAt(257, 63),
        noteOnAt(1000, 64), noteOnAt(1000, 65), noteOnAt(1023, 66), noteOnAt(1024, 67),  // past the end
    };
    BlockRenderer renderer(*instrument);
    CollectingSink sink;
    std::string error;
    ASSERT_TRUE(renderer.render(events, 1024, sink, nullptr, error)) << error;

    // Each offset is the frame minus 256 times the block, e.g. 1000 - 768 = 232. The two events at
    // the same frame keep their input order, and the event at 1024 is absent.
    const std::vector<Delivery> expected = {
        {0, 0, 0x90, 60}, {0, 255, 0x90, 61}, {1, 0, 0x90, 62},   {1, 1, 0x90, 63},
        {3, 232, 0x90, 64}, {3, 232, 0x90, 65}, {3, 255, 0x90, 66},
    };
    EXPECT_EQ(state.deliveries, expected);
    // Block 3 holds three events, the most in any block, and the count helper must agree.
    EXPECT_EQ(BlockRenderer::mostEventsPerBlock(events, 256, 1024), 3);
}

TEST_F(HostCore, GarbageFillCatchesAnInstrumentThatSkipsSamples)
{
    struct Case
    {
        bool leaveGap;
        bool garbageFill;
        bool expectSuccess;
    };
    // A gap with garbage fill must fail. A gap without fill passes, since the stale values go
    // unseen. Fill without a gap passes.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SetUp();
        state.leaveGap = c.leaveGap;
        const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 64);
        ASSERT_TRUE(instrument);
        BlockRenderer renderer(*instrument);
        renderer.setGarbageFill(c.garbageFill);
        CollectingSink sink;
        std::string error;
        EXPECT_EQ(renderer.render({}, 200, sink, nullptr, error), c.expectSuccess)
            << "gap " << c.leaveGap << " garbage " << c.garbageFill;
        if (!c.expectSuccess) {
            // The error must name output 2 and frame 63, the last frame of a 64-frame block, which
            // the probe left unwritten.
            EXPECT_NE(error.find("output 2"), std::string::npos) << error;
            EXPECT_NE(error.find("frame 63"), std::string::npos) << error;
        }
    }
}

// ---------------------------------------------------------------------------
// MIDI files
// ---------------------------------------------------------------------------
TEST(MidiSequence, HonoursTheTempoMapOfEveryTrack)
{
    // Track 1 holds the tempo map: 120 bpm, then 60 bpm from beat 2 (pulse 960).
    SmfTrack tempoTrack;
    // 500,000 µs per quarter is 120 bpm and 1,000,000 is 60 bpm. At 480 pulses a quarter, pulse
    // 960 is beat 2.
    tempoTrack.tempo(0, 500000).tempo(960, 1000000).endOfTrack();
    SmfTrack notes;
    notes.event(480, {0x90, 60, 100})  // beat 1 at 120 bpm: 0.5 s
        .event(480, {0x80, 60, 0})     // beat 2: 1.0 s
        .event(0, {0xC1, 5})           // program change: one data byte
        .event(480, {0x91, 64, 90})    // beat 3 at 60 bpm: 2.0 s
        .event(0, {65, 91})            // running status: note-on 65
        .endOfTrack(240);              // 2.5 s
    // The third track's delta times run against the first track's tempo map. 720 pulses is 1.5
    // beats, or 0.75 s, which is frame 36000 at 48 kHz.
    SmfTrack other;
    other.event(720, {0x92, 40, 80}).endOfTrack();  // beat 1.5: 0.75 s

    MidiSequence sequence;
    std::string error;
    ASSERT_TRUE(sequence.loadBytes(smfFile(1, 480, {tempoTrack, notes, other}), error)) << error;
    // Events from all tracks come back merged in time order. At frames 48000 and 96000, events
    // from one track keep that track's order.
    const std::vector<ScheduledMidiEvent> events = sequence.schedule(48000);
    struct Expected
    {
        int64_t frame;
        uint8_t status, data1, data2;
    };
    // The program change has one data byte, so its third byte is expected as 0. The running-status
    // event takes the 0x91 status of the note before it.
    const Expected expected[] = {
        {24000, 0x90, 60, 100}, {36000, 0x92, 40, 80}, {48000, 0x80, 60, 0},
        {48000, 0xC1, 5, 0},    {96000, 0x91, 64, 90}, {96000, 0x91, 65, 91},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].bytes[0], expected[i].status) << i;
        EXPECT_EQ(events[i].bytes[1], expected[i].data1) << i;
        EXPECT_EQ(events[i].bytes[2], expected[i].data2) << i;
    }
    // The track ends at pulse 1680. The first 960 pulses take 1.0 s, and the next 720 at one
    // second a beat add 1.5 s, so 2.5 s or 120000 frames.
    EXPECT_EQ(sequence.endFrame(48000), 120000);
}

TEST(MidiSequence, RoundsTimesToTheNearestFrame)
{
    SmfTrack track;
    track.event(100, {0x90, 60, 100}).endOfTrack();  // 100/96 beats at 120 bpm = 0.5208333 s
    MidiSequence sequence;
    std::string error;
    ASSERT_TRUE(sequence.loadBytes(smfFile(0, 96, {track}), error)) << error;
    // 0.5208333 s times 48000 is exactly 25000. Times 44100 it is 22968.75, which must round up to
    // 22969 rather than truncate.
    EXPECT_EQ(sequence.schedule(48000).at(0).frame, 25000);
    EXPECT_EQ(sequence.schedule(44100).at(0).frame, 22969);  // 22968.75
}

// A two-track format-1 file at 96 pulses a quarter, holding a tempo, a note on and off, a
// controller and a system exclusive message. The tests below cut it short or alter single bytes of
// it.
std::vector<uint8_t> validSong()
{
    SmfTrack track;
    track.tempo(0, 400000).event(10, {0x90, 60, 100}).event(20, {0x80, 60, 0}).event(5, {0xB0, 7, 90}).endOfTrack();
    SmfTrack second;
    second.event(3, {0xF0, 0x03, 0x43, 0x12, 0xF7}).event(4, {0x91, 62, 70}).endOfTrack();
    return smfFile(1, 96, {track, second});
}

TEST(MidiSequence, RejectsMalformedAndEmptyFiles)
{
    // Fourteen bytes: the header id, length 6, format 1, zero tracks and 96 pulses a quarter.
    std::vector<uint8_t> noTracks = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 96};
    std::vector<uint8_t> missingTrack = validSong();
    // Byte 11 is the low byte of the header's track count.
    missingTrack[11] = 3;  // declares three tracks, holds two
    std::vector<uint8_t> overlongChunk = validSong();
    overlongChunk[17] += 1;  // first track claims one byte more than the file has room for
    overlongChunk.resize(overlongChunk.size() - 1);
    SmfTrack tempoOnly;
    tempoOnly.tempo(0, 500000).endOfTrack(100);
    SmfTrack badStatus;
    // 0x40 sits where a status byte is due, with no earlier status to run on.
    badStatus.event(0, {0x40, 0x40}).endOfTrack();  // data bytes with no running status
    SmfTrack noEnd;
    // With no endOfTrack call, the chunk stops without an end-of-track event.
    noEnd.event(0, {0x90, 60, 100});
    SmfTrack escaped;
    // An event beginning with 0xF7, which the reader is expected to refuse as unsupported.
    escaped.event(0, {0xF7, 0x01, 0x7F}).event(0, {0x90, 60, 100}).endOfTrack();
    std::vector<uint8_t> frameDivision = validSong();
    // Byte 12 is the high byte of the division, and a set top bit makes the division frame-based.
    frameDivision[12] = 0xE7;  // -25 frames per second

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each failure must carry its own reason, matched as a substring of the error.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"not midi", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "not a Standard MIDI File"},
        {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, "not a Standard MIDI File"},
        {"no tracks", noTracks, "no tracks"},
        {"missing track", missingTrack, "truncated"},
        {"chunk past end", overlongChunk, "truncated"},
        {"no channel messages", smfFile(0, 96, {tempoOnly}), "no notes"},
        {"data without status", smfFile(0, 96, {badStatus}), "data byte without a status"},
        {"no end of track", smfFile(0, 96, {noEnd}), "no end-of-track"},
        {"escaped system exclusive", smfFile(0, 96, {escaped}), "not supported"},
        {"frame-based division", frameDivision, "SMPTE"},
    };
    for (const Case& c : cases) {
        MidiSequence sequence;
        std::string error;
        EXPECT_FALSE(sequence.loadBytes(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(MidiSequence, SurvivesTruncatedAndCorruptedFiles)
{
    const std::vector<uint8_t> song = validSong();
    // Every proper prefix of the song, down to zero bytes, must be refused.
    for (size_t length = 0; length < song.size(); ++length) {
        MidiSequence sequence;
        std::string error;
        EXPECT_FALSE(sequence.loadBytes(std::vector<uint8_t>(song.begin(), song.begin() + long(length)), error))
            << "truncated to " << length;
    }
    // Every byte after the header replaced in turn: the reader must neither crash nor overrun.
    constexpr uint8_t kReplacements[] = {0x00, 0x7F, 0x80, 0xF0, 0xFF};
    // Starts at 14, past the fixed-size header. Some replacements still give a readable file, so
    // only the absence of a crash and a non-empty error on refusal are checked.
    for (size_t position = 14; position < song.size(); ++position) {
        for (const uint8_t replacement : kReplacements) {
            std::vector<uint8_t> corrupted = song;
            corrupted[position] = replacement;
            MidiSequence sequence;
            std::string error;
            if (!sequence.loadBytes(corrupted, error)) {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(MidiSequence, ReportsAMissingFile)
{
    MidiSequence sequence;
    std::string error;
    // A path that does not exist must be reported as one that cannot be opened.
    EXPECT_FALSE(sequence.loadFile("no-such-file.mid", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Hostile files, each built by a few lines of generator: every one is answered
// within a second, either read exactly or refused with its own reason.
struct HostileFile
{
    const char* name;
    std::vector<uint8_t> bytes;
    // Non-empty when the file must be refused; the reason is then matched as a substring.
    const char* refusal;       // empty: the file must be read
    size_t messages;           // when read
    double endSeconds;         // when read
};

std::vector<HostileFile> hostileFiles()
{
    std::vector<HostileFile> files;

    SmfTrack hugeDelta;
    // 0x0FFFFFFF is the largest four-byte variable-length quantity. At the default 120 bpm and 96
    // pulses a quarter, it ends 0x0FFFFFFF * 0.5 / 96 seconds in.
    hugeDelta.event(0, {0x90, 60, 100}).event(0x0FFFFFFF, {0x80, 60, 0}).endOfTrack();
    files.push_back({"huge delta", smfFile(0, 96, {hugeDelta}), "", 2, 0x0FFFFFFF * 0.5 / 96});

    // Only the first of 65,535 tracks holds notes: 192 pulses at 96 a quarter, two beats, 1.0 s.
    // The rest are bare end-of-track chunks.
    std::vector<SmfTrack> manyTracks(65535);
    manyTracks[0].event(96, {0x90, 60, 100}).event(96, {0x80, 60, 0});
    for (SmfTrack& track : manyTracks)
        track.endOfTrack();
    files.push_back({"65,535 tracks", smfFile(1, 96, manyTracks), "", 2, 1.0});

    SmfTrack manyNotes;
    // After this first note-on, running status carries each later pair as a note-on with key i mod
    // 128, one pulse apart. 999,999 pulses at 1000 a quarter end 999999 * 0.5 / 1000 s in.
    manyNotes.event(0, {0x90, 60, 100});
    for (int i = 1; i < 1000000; ++i)
        manyNotes.event(1, {uint8_t(i % 128), 100});  // running status
    manyNotes.endOfTrack();
    files.push_back({"1 million note-ons", smfFile(0, 1000, {manyNotes}), "", 1000000, 999999 * 0.5 / 1000});

    // Tempo alternating between 500,000 and 250,000 us per quarter, one pulse each.
    SmfTrack manyTempi;
    // Each tempo holds for one pulse, giving 50,000 pulses at half a second a beat and 50,000 at a
    // quarter. At 100 pulses a beat that is 375 s, and the note comes one pulse after the last
    // change.
    for (int i = 0; i < 100000; ++i)
        manyTempi.tempo(i == 0 ? 0 : 1, i % 2 == 0 ? 500000 : 250000);
    manyTempi.event(1, {0x90, 60, 100}).endOfTrack();
    files.push_back({"100,000 tempo changes", smfFile(0, 100, {manyTempi}), "", 1, (50000 * 0.5 + 50000 * 0.25) / 100});

    // A text meta event of 200 bytes whose payload looks like notes.
    std::vector<uint8_t> longMeta = {0xFF, 0x01};
    appendVariableLength(longMeta, 200);
    // The payload bytes follow a note-on pattern, so a reader that did not skip by the declared
    // length would find notes in them.
    for (int i = 0; i < 200; ++i)
        longMeta.push_back(i % 3 == 0 ? 0x90 : 0x40);
    SmfTrack metaFirst;
    // The note-off comes 96 pulses after the note-on: one beat at 120 bpm, 0.5 s.
    metaFirst.event(0, longMeta).event(0, {0x90, 60, 100}).event(96, {0x80, 60, 0}).endOfTrack();
    files.push_back({"200-byte meta before notes", smfFile(0, 96, {metaFirst}), "", 2, 0.5});

    SmfTrack first;
    first.event(0, {0x90, 60, 100}).endOfTrack(96);
    SmfTrack second;
    // Its note sits 192 pulses in, two beats or 1.0 s, which is frame 48000 at 48 kHz.
    second.event(192, {0x91, 64, 100}).endOfTrack();
    std::vector<uint8_t> alien = smfFile(1, 96, {first});
    // The track count is raised to 2 although smfFile wrote one track chunk. The next two appends
    // supply an unknown chunk and then the real second track.
    alien[11] = 2;  // two tracks, an alien chunk between them
    // An unknown chunk id whose body starts with a note-on status byte. It has to be passed over
    // by its length.
    const std::vector<uint8_t> alienChunk = smfChunk("XFIH", {0x90, 1, 2, 3, 4, 5});
    const std::vector<uint8_t> secondChunk = second.chunk();
    alien.insert(alien.end(), alienChunk.begin(), alienChunk.end());
    alien.insert(alien.end(), secondChunk.begin(), secondChunk.end());
    files.push_back({"alien chunk between tracks", alien, "", 2, 1.0});

    std::vector<uint8_t> sysexPastEnd = {0xF0};
    // Declares 0x3FFF bytes, but only three follow before the rest of the track.
    appendVariableLength(sysexPastEnd, 0x3FFF);
    sysexPastEnd.insert(sysexPastEnd.end(), {0x43, 0x12, 0xF7});
    SmfTrack sysex;
    sysex.event(0, sysexPastEnd).event(0, {0x90, 60, 100}).endOfTrack();
    files.push_back({"SysEx length past the end", smfFile(0, 96, {sysex}), "system exclusive message runs past", 0, 0});

    std::vector<uint8_t> metaPastEnd = {0xFF, 0x01};
    // A meta length far past any byte the file holds.
    appendVariableLength(metaPastEnd, 0x0FFFFFFF);
    SmfTrack meta;
    meta.event(0, {0x90, 60, 100}).event(0, metaPastEnd).endOfTrack();
    files.push_back({"meta length past the end", smfFile(0, 96, {meta}), "meta event runs past", 0, 0});
    return files;
}

// How fast these read is a matter for measurement on a quiet machine, not for a
// test on a shared one: here only what is read, or why it is refused.
TEST(MidiSequence, AnswersHostileFilesExactly)
{
    for (const HostileFile& file : hostileFiles()) {
        MidiSequence sequence;
        std::string error;
        const bool loaded = sequence.loadBytes(file.bytes, error);
        // An empty refusal means the file must load, and then its message count and end time are
        // checked.
        if (file.refusal[0] != '\0') {
            EXPECT_FALSE(loaded) << file.name;
            EXPECT_NE(error.find(file.refusal), std::string::npos) << file.name << ": " << error;
            continue;
        }
        ASSERT_TRUE(loaded) << file.name << ": " << error;
        EXPECT_EQ(sequence.messages().size(), file.messages) << file.name;
        // The tolerance scales with the expected end, at one part in a billion.
        EXPECT_NEAR(sequence.endSeconds(), file.endSeconds, 1e-9 * file.endSeconds) << file.name;
    }
}

TEST(MidiSequence, ReadsOnlyRealEventsAroundLongMetasAndAlienChunks)
{
    const std::vector<HostileFile> files = hostileFiles();
    MidiSequence sequence;
    std::string error;
    // files[4] is the 200-byte meta file. Only its note-on and note-off may come out of it.
    ASSERT_TRUE(sequence.loadBytes(files[4].bytes, error)) << error;
    ASSERT_EQ(sequence.messages().size(), 2u);
    EXPECT_EQ(sequence.messages()[0].bytes[0], 0x90);
    EXPECT_EQ(sequence.messages()[0].bytes[1], 60);
    EXPECT_EQ(sequence.messages()[1].bytes[0], 0x80);

    // files[5] is the alien-chunk file. The track after the unknown chunk must still play, with
    // its note at 1.0 s.
    ASSERT_TRUE(sequence.loadBytes(files[5].bytes, error)) << error;
    const std::vector<ScheduledMidiEvent> events = sequence.schedule(48000);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].bytes[0], 0x91) << "the track after the alien chunk is played";
    EXPECT_EQ(events[1].frame, 48000);
}

// ---------------------------------------------------------------------------
// Parameter state
// ---------------------------------------------------------------------------
TEST_F(HostCore, ParameterStateRoundTripsProgramAndValues)
{
    const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 64);
    ASSERT_TRUE(instrument);
    // Sets program 2 and three distinct parameter values. 1/3 is among them because it has no
    // short decimal form.
    instrument->setCurrentProgram(2);
    instrument->setParameter(0, 0.1f);
    instrument->setParameter(1, 1.0f / 3.0f);
    instrument->setParameter(2, 1.0f);
    std::string saved;
    std::string error;
    ASSERT_TRUE(formatParameterState(*instrument, saved, error)) << error;

    // Everything goes back to 0, so the restore has to set each value itself.
    instrument->setCurrentProgram(0);
    for (int i = 0; i < 3; ++i)
        instrument->setParameter(i, 0.0f);
    ASSERT_TRUE(applyParameterState(*instrument, saved, error)) << error;
    EXPECT_EQ(instrument->currentProgram(), 2);
    EXPECT_EQ(instrument->parameter(0), 0.1f);
    EXPECT_EQ(instrument->parameter(1), 1.0f / 3.0f);  // exact: nine digits bring the float back
    EXPECT_EQ(instrument->parameter(2), 1.0f);
}

TEST_F(HostCore, BadParameterStateChangesNothing)
{
    const std::unique_ptr<HostedInstrument> instrument = startProbe(44100, 64);
    ASSERT_TRUE(instrument);
    // Both header lines come first, so each later case gets past the version and instrument checks
    // to its own problem.
    const std::string header = "axohost-parameters 1\nunique-id 0x50726F62\n";
    struct Case
    {
        std::string text;
        const char* reason;
    };
    // Each case must fail with a matching reason and leave parameter 0 at 0.25 and program 0. The
    // first index case puts a valid line before the bad one, so nothing may be applied from text
    // that fails anywhere.
    const Case cases[] = {
        {"", "empty"},
        {"hello\n", "not a parameter state file"},
        {"axohost-parameters 2\n", "version"},
        {"axohost-parameters 1\nunique-id 0x41414141\n", "belongs to instrument 'AAAA'"},
        {header + "parameter 0 0.5\nparameter 3 0.5\n", "index out of range"},
        {header + "parameter -1 0.5\n", "index out of range"},
        {header + "parameter 0 1.5\n", "from 0 to 1"},
        {header + "parameter 0 nan\n", "from 0 to 1"},
        {header + "parameter 0 0.5x\n", "from 0 to 1"},
        {header + "program 4\n", "program out of range"},
        {header + "colour 3\n", "unknown entry"},
    };
    for (const Case& c : cases) {
        // Reset before each case, so a change made in an earlier case cannot hide one made in this
        // case.
        instrument->setParameter(0, 0.25f);
        std::string error;
        EXPECT_FALSE(applyParameterState(*instrument, c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(instrument->parameter(0), 0.25f) << c.text;
        EXPECT_EQ(instrument->currentProgram(), 0) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Audio files
// ---------------------------------------------------------------------------
TEST(AudioFileWriter, ChoosesTheFormatFromTheFileName)
{
    struct Case
    {
        const char* path;
        SampleEncoding encoding;
        int format;  // 0: refused
    };
    // Extensions match regardless of case, and a dot in a folder name or a trailing dot gives no
    // extension. FLAC defaults to 24-bit and refuses float, WAV and AIFF default to float, and
    // unknown extensions are refused.
    const Case cases[] = {
        {"out.wav", SampleEncoding::kDefault, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"OUT.WAV", SampleEncoding::kPcm16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"out.wave", SampleEncoding::kDefault, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"noextension", SampleEncoding::kDefault, 0},
        {"dir.v2/noextension", SampleEncoding::kDefault, 0},
        {"trailing.", SampleEncoding::kDefault, 0},
        {"out.flac", SampleEncoding::kDefault, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.flac", SampleEncoding::kPcm16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"out.flac", SampleEncoding::kFloat32, 0},
        {"out.aiff", SampleEncoding::kPcm24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"out.aif", SampleEncoding::kDefault, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"out.aifc", SampleEncoding::kPcm16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"out.mp3", SampleEncoding::kDefault, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioFileWriter::formatFor(c.path, c.encoding, error), c.format) << c.path;
        // An error is expected exactly when the returned format is 0.
        EXPECT_EQ(error.empty(), c.format != 0) << c.path;
    }
}

TEST(AudioFileWriter, WritesOneChannelPerOutputOrSumsPairs)
{
    ScratchFolder scratch;
    constexpr int32_t kOutputs = 3;
    constexpr int32_t kFrames = 4;
    float storage[kOutputs][kFrames];
    float* outputs[kOutputs];
    // Fills distinct values per output and frame, e.g. storage[1][3] is 0.01 * 23.
    for (int32_t o = 0; o < kOutputs; ++o) {
        outputs[o] = storage[o];
        for (int32_t f = 0; f < kFrames; ++f)
            storage[o][f] = 0.01f * float((o + 1) * 10 + f);
    }
    struct Case
    {
        AudioFileWriter::ChannelLayout layout;
        int channels;
    };
    // Three outputs are written either as three channels or summed into two.
    const Case cases[] = {{AudioFileWriter::ChannelLayout::kOnePerOutput, 3},
                          {AudioFileWriter::ChannelLayout::kStereoSum, 2}};
    for (const Case& c : cases) {
        const std::string path = scratch.file("layout" + std::to_string(c.channels) + ".wav");
        AudioFileWriter writer;
        std::string error;
        // The two counts after the encoding are both kFrames here.
        ASSERT_TRUE(writer.open(path, kOutputs, c.layout, 48000, SampleEncoding::kDefault, kFrames, kFrames, error))
            << error;
        ASSERT_TRUE(writer.consume(outputs, kOutputs, kFrames, error)) << error;
        ASSERT_TRUE(writer.close(error)) << error;

        const AudioFileContents file = readAudioFile(path);
        ASSERT_TRUE(file.readable);
        ASSERT_EQ(file.channels, c.channels);
        EXPECT_EQ(file.sampleRate, 48000);
        ASSERT_EQ(file.frames(), kFrames);
        for (int32_t f = 0; f < kFrames; ++f) {
            if (c.channels == 3) {
                // A float file keeps the values exactly, so exact equality holds channel by
                // channel.
                for (int32_t o = 0; o < kOutputs; ++o)
                    EXPECT_EQ(file.channelSamples[size_t(o)][size_t(f)], storage[o][f]);
            } else {
                // The unpaired third output goes to both sides.
                EXPECT_FLOAT_EQ(file.channelSamples[0][size_t(f)], storage[0][f] + storage[2][f]);
                EXPECT_FLOAT_EQ(file.channelSamples[1][size_t(f)], storage[1][f] + storage[2][f]);
            }
        }
    }
}

TEST(AudioFileWriter, ClipsIntegerSamplesAndReportsUnwritablePaths)
{
    ScratchFolder scratch;
    // ±1.5 lies past full scale. At 16 bits both must land on the extreme codes and be counted as
    // clipped, while peak keeps the unclipped 1.5.
    float left[2] = {1.5f, -1.5f};
    float right[2] = {0.5f, 0.0f};
    float* outputs[2] = {left, right};
    AudioFileWriter writer;
    std::string error;
    const std::string path = scratch.file("clip.wav");
    ASSERT_TRUE(writer.open(path, 2, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100, SampleEncoding::kPcm16, 2,
                            2, error))
        << error;
    ASSERT_TRUE(writer.consume(outputs, 2, 2, error));
    ASSERT_TRUE(writer.close(error));
    EXPECT_EQ(writer.peak(), 1.5f);
    EXPECT_EQ(writer.clippedSamples(), 2);
    EXPECT_TRUE(writer.holdsIntegers());
    EXPECT_EQ(writer.formatDescription(), "WAV, 2 channels of 16-bit");
    const AudioFileContents file = readAudioFile(path);
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_NEAR(file.channelSamples[0][0], 1.0f, 1e-4f);  // not wrapped round to negative
    EXPECT_NEAR(file.channelSamples[0][1], -1.0f, 1e-4f);
    EXPECT_NEAR(file.channelSamples[1][0], 0.5f, 1e-4f);

    AudioFileWriter unwritable;
    // The folder named in the path does not exist, so opening must fail before any audio is
    // written.
    EXPECT_FALSE(unwritable.open(scratch.file("missing-folder/out.wav"), 2,
                                 AudioFileWriter::ChannelLayout::kOnePerOutput, 44100, SampleEncoding::kDefault, 2,
                                 2, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// What the count of clipped samples is: the samples the file holds at its
// extreme codes, whether they passed full scale or rounded there from just
// below it (-0.9999848 and -0.99999994 at 16 bits, 0.9999573 at 16 bits and
// -0.99999994 at 24). Samples that are not numbers or infinite are held as 0
// and counted apart.
TEST(AudioFileWriter, CountsAsClippedWhatTheFileHoldsAtItsExtremeCodes)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> signal = {1.5f, 1.0f, 0.99999f, 32767.0f / 32768.0f, 1.0f - 1.0f / 8388608.0f, 0.5f,
                                 0.9999f, -0.5f, -0.9999f, -1.0f, -1.0001f, -2.0f, -0.9999695f, -0.9999848f,
                                 -0.99999994f, 0.9999573f, infinity, -infinity, nan};
    // Index of the last three entries: the two infinities and NaN.
    const size_t firstNonFinite = signal.size() - 3;
    float* outputs[1] = {signal.data()};
    struct Case
    {
        const char* name;
        SampleEncoding encoding;
        int64_t clipped;
    };
    // The counts are the same for all three containers at a given bit depth: 11 samples land on
    // extreme codes at 16 bits, and 7 at 24.
    const Case cases[] = {
        {"a.wav", SampleEncoding::kPcm16, 11}, {"a.flac", SampleEncoding::kPcm16, 11},
        {"a.aiff", SampleEncoding::kPcm16, 11}, {"b.wav", SampleEncoding::kPcm24, 7},
        {"b.flac", SampleEncoding::kPcm24, 7},  {"b.aiff", SampleEncoding::kPcm24, 7},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioFileWriter writer;
        std::string error;
        const int32_t frames = int32_t(signal.size());
        ASSERT_TRUE(writer.open(scratch.file(c.name), 1, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100,
                                c.encoding, frames, frames, error))
            << error;
        ASSERT_TRUE(writer.consume(outputs, 1, frames, error)) << error;
        ASSERT_TRUE(writer.close(error)) << error;
        EXPECT_EQ(writer.clippedSamples(), c.clipped);
        // The writer's count is checked against the extreme codes actually found in the file, read
        // back on their own.
        EXPECT_EQ(extremeCodesIn(scratch.file(c.name)), c.clipped);
        EXPECT_EQ(writer.nonFiniteSamples(), 3);
        const AudioFileContents file = readAudioFile(scratch.file(c.name));
        ASSERT_EQ(file.frames(), frames);
        // Each non-finite sample must be stored as 0.
        for (size_t i = firstNonFinite; i < signal.size(); ++i)
            EXPECT_EQ(file.channelSamples[0][i], 0.0f) << "sample " << i;
    }

    // A float file keeps them all, and counts those beyond 1 and those that
    // are no numbers.
    AudioFileWriter writer;
    std::string error;
    const int32_t frames = int32_t(signal.size());
    ASSERT_TRUE(writer.open(scratch.file("c.wav"), 1, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100,
                            SampleEncoding::kFloat32, frames, frames, error))
        << error;
    ASSERT_TRUE(writer.consume(outputs, 1, frames, error)) << error;
    ASSERT_TRUE(writer.close(error)) << error;
    EXPECT_EQ(writer.clippedSamples(), 5) << "1.5, -1.0001, -2 and the infinities";
    EXPECT_EQ(writer.nonFiniteSamples(), 3);
    const AudioFileContents file = readAudioFile(scratch.file("c.wav"));
    ASSERT_EQ(file.frames(), frames);
    // In a float file NaN is kept as NaN.
    EXPECT_TRUE(std::isnan(file.channelSamples[0].back()));
}

TEST(AudioFileWriter, ChoosesRF64OrRefusesBeforeDataPasses4GiB)
{
    constexpr int64_t kFourGiB = int64_t(1) << 32;
    const int wavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int aiff24 = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    const int flac24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    struct Case
    {
        int format;
        int32_t channels;
        int64_t frames;
        int expected;  // 0: refused
    };
    // Data bytes are frames * channels * bytes per sample. Stereo float is 8 bytes a frame, so
    // kFourGiB / 8 frames is exactly 4 GiB and goes to RF64, while 65,536 frames fewer stays WAV.
    // 16-bit stereo is 4 bytes a frame and 24-bit stereo AIFF is 6, where one frame past 4 GiB is
    // refused.
    const Case cases[] = {
        {wavFloat, 2, 44100 * 600, wavFloat},                             // ten minutes: plain WAV
        {wavFloat, 2, kFourGiB / 8 - 65536, wavFloat},                    // just inside
        {wavFloat, 2, kFourGiB / 8, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},    // exactly 4 GiB of data
        {wavFloat, 8, int64_t(44100) * 4 * 3600, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {wav16, 2, kFourGiB / 4 - 65536, wav16},
        {wav16, 2, kFourGiB / 4 + 1, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        {aiff24, 2, 1000, aiff24},
        {aiff24, 2, kFourGiB / 6 + 1, 0},
        {flac24, 8, int64_t(44100) * 4 * 3600, flac24},                   // FLAC has no such limit
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioFileWriter::formatForLength(c.format, c.channels, c.frames, error), c.expected)
            << std::hex << c.format << std::dec << " x" << c.channels << " " << c.frames;
        if (c.expected == 0) {
            // The refusal must name the AIFF container.
            EXPECT_NE(error.find("AIFF"), std::string::npos) << error;
        }
    }

    // A render planned past 4 GiB that stops short is still a plain, readable WAV file.
    ScratchFolder scratch;
    float left[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float* outputs[2] = {left, left};
    AudioFileWriter writer;
    std::string error;
    const std::string path = scratch.file("planned-long.wav");
    // Opened with a planned length of 2^32 frames but given only four. The file must still begin
    // with RIFF and WAVE.
    ASSERT_TRUE(writer.open(path, 2, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100, SampleEncoding::kDefault,
                            4, kFourGiB, error))
        << error;
    ASSERT_TRUE(writer.consume(outputs, 2, 4, error)) << error;
    ASSERT_TRUE(writer.close(error)) << error;
    const AudioFileContents file = readAudioFile(path);
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.frames(), 4);
    const std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
}

TEST(ReplacementFile, AnExistingFileSurvivesUntilTheNewOneIsComplete)
{
    ScratchFolder scratch;
    const std::string target = scratch.file("song.wav");
    const std::vector<uint8_t> precious = {'m', 'i', 'n', 'e'};
    ASSERT_TRUE(writeBytes(target, precious));
    // Distinct permissions, so the replacement can be checked for keeping them.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    float samples[2] = {0.5f, -0.5f};
    float* outputs[1] = {samples};

    {
        // Dropped (a failed render) or simply destroyed: the old file stays, byte for byte.
        AudioFileWriter discarded;
        AudioFileWriter destroyed;
        std::string error;
        // Two writers on the same target at once: one is discarded after writing, the other
        // destroyed without writing or closing.
        ASSERT_TRUE(discarded.open(target, 1, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100,
                                   SampleEncoding::kDefault, 2, 2, error))
            << error;
        ASSERT_TRUE(destroyed.open(target, 1, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100,
                                   SampleEncoding::kDefault, 2, 2, error))
            << error;
        ASSERT_TRUE(discarded.consume(outputs, 1, 2, error));
        discarded.discard();
        EXPECT_EQ(readBytes(target), precious);
    }
    EXPECT_EQ(readBytes(target), precious);
    // Neither writer may leave a temporary file behind in the folder.
    EXPECT_EQ(folderEntries(scratch.folder()), std::vector<std::string>{"song.wav"}) << "no temporary file left";

    // Completed through a link: the file it points to is replaced, the link and the permissions kept.
    const std::string link = scratch.file("link.wav");
    // Writing through a symlink must replace the file it points to and leave the link itself in
    // place.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    AudioFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(link, 1, AudioFileWriter::ChannelLayout::kOnePerOutput, 44100, SampleEncoding::kDefault,
                            2, 2, error))
        << error;
    ASSERT_TRUE(writer.consume(outputs, 1, 2, error));
    ASSERT_TRUE(writer.close(error)) << error;
    const AudioFileContents file = readAudioFile(target);
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.frames(), 2);
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the link and its target remain, with no temporary file left over.
    EXPECT_EQ(folderEntries(scratch.folder()), (std::vector<std::string>{"link.wav", "song.wav"}));

    // Something that is not a regular file is never replaced.
    EXPECT_FALSE(writeWholeFile(scratch.folder(), precious, error));
    // Writing a whole file to a folder path must be refused as not a regular file.
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(FileBytes, ReadsOnlyRegularFilesWithinTheLimit)
{
    ScratchFolder scratch;
    const std::string fifo = scratch.file("pipe");
    // A FIFO opened for reading would wait for a writer, so the reader must refuse it as not a
    // regular file rather than wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = scratch.file("big");
    ASSERT_TRUE(writeBytes(big, std::vector<uint8_t>(2048, 1)));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(readWholeFile(fifo, "MIDI file", 1024, bytes, error)) << "a FIFO must not block";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(readWholeFile(scratch.folder(), "MIDI file", 1024, bytes, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // 2048 bytes against a 1024-byte limit are refused. The same file under a 2048-byte limit
    // loads, so the limit is inclusive.
    EXPECT_FALSE(readWholeFile(big, "MIDI file", 1024, bytes, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(readWholeFile(big, "MIDI file", 2048, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 2048u);
}

} // namespace
