// One instrument instance driven through its effect record only, as a real
// host does, and the host callback that answers it.
//
// Lifecycle: create() -> open() -> setSampleRate/setBlockSize -> activate()
// -> sendEvents/process ... -> deactivate() -> close(). The destructor closes
// an instrument that is still open (deactivating first when active).
#pragma once

#include "plugin-interface/AxoEffectRecord.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What the instrument told the host through the callback, in the order it
// came: automation (parameter, value), the begin and end of edits
// (parameter), and idle requests.
enum class CallbackKind
{
    kAutomation,
    kBeginEdit,
    kEndEdit,
    kIdle,
};

struct CallbackRecord
{
    CallbackKind kind;
    int32_t parameter;  // 0 for idle requests
    float value;        // automation only
};

struct HostCallbackLog
{
    std::vector<CallbackRecord> records;
    int32_t idleRequests = 0;
    // Records beyond the reserved capacity that came during an audio call,
    // where the log never grows; elsewhere (the editor) it grows.
    int32_t droppedRecords = 0;

    size_t count(CallbackKind kind) const;
};

class HostedInstrument
{
public:
    static constexpr const char* kHostName = "axohost";
    static constexpr const char* kHostVendor = "Axo";
    static constexpr int32_t kHostVersion = 1;

    // The most this host takes from an instrument. A parameter state file of
    // that many values still fits the state file's 64 MiB; an audio file
    // holds at most 1,024 channels, and the host hands over as many inputs.
    static constexpr int32_t kMostPrograms = 1 << 20;
    static constexpr int32_t kMostParameters = 1 << 20;
    static constexpr int32_t kMostPins = 1024;
    // A state block is saved to a file that must load again.
    static constexpr size_t kLargestStateBytes = size_t(64) << 20;
    // The buffer every text request gets, far past the interface's longest
    // text (63 characters), so that an instrument writing too much stays in
    // it; a text that reaches its last byte is refused.
    static constexpr size_t kTextRoom = 4096;

    // Calls the entry with the host callback. Null (with `error`) when the
    // entry refuses or answers something that is not an effect record, or a
    // record whose counts this host cannot take.
    static std::unique_ptr<HostedInstrument> create(AxoPluginMainFunction entry, std::string& error);
    ~HostedInstrument();
    HostedInstrument(const HostedInstrument&) = delete;
    HostedInstrument& operator=(const HostedInstrument&) = delete;

    // --- lifecycle -------------------------------------------------------
    void open();
    void setSampleRate(float rate);
    void setBlockSize(int32_t frames);
    void activate();
    void deactivate();
    void close();  // the record is gone afterwards
    bool isOpen() const { return effect != nullptr; }
    bool isActive() const { return active; }

    // --- identity (read from the record and by request) ------------------
    // The counts and flags are the record's as they stood once the instrument
    // opened (before that, as it was created): taken once, so that a record
    // that changes them later sizes and loops nothing by its new answer.
    int32_t uniqueId() const { return effect->uniqueId; }
    int32_t recordVersion() const { return effect->version; }
    int32_t inputCount() const { return taken.inputCount; }
    int32_t outputCount() const { return taken.outputCount; }
    int32_t programCount() const { return taken.programCount; }
    int32_t parameterCount() const { return taken.parameterCount; }
    int32_t flags() const { return taken.flags; }
    bool hasStateData() const { return (taken.flags & kAxoFlagStateData) != 0; }
    bool isInstrument() const { return (taken.flags & kAxoFlagInstrument) != 0; }
    // Why the counts taken are more than this host takes (or negative),
    // empty when they are not.
    std::string recordProblem() const;

    // Each text request is answered into a buffer of kTextRoom bytes; one
    // that fills it throws InstrumentAnswerError.
    std::string pluginName();
    std::string makerName();
    std::string productTitle();
    int32_t vendorVersion();
    int32_t category();
    int32_t interfaceVersion();
    int32_t queryCapability(const char* capability);  // 1 yes, -1 no, 0 no opinion
    std::string inputLabel(int32_t index);            // empty when the instrument has none
    std::string outputLabel(int32_t index);

    // --- programs and parameters ----------------------------------------
    int32_t currentProgram();
    void setCurrentProgram(int32_t program);
    std::string currentProgramName();
    std::string programName(int32_t program);  // by request 29, else by switching there and back
    std::string parameterName(int32_t index);
    std::string parameterValueText(int32_t index);
    std::string parameterUnit(int32_t index);
    float parameter(int32_t index);
    void setParameter(int32_t index, float value);

    // --- state and editor -----------------------------------------------
    // The instrument's state block (request 23), copied so that no pointer
    // can fault the host; false with the reason when it answers none, one
    // larger than kLargestStateBytes, or one that is not all there to read.
    bool saveStateData(std::vector<uint8_t>& block, std::string& error, bool oneProgram = false);
    // Request 24; false when the instrument rejects the block.
    bool loadStateData(const std::vector<uint8_t>& block, bool oneProgram = false);
    // The editor's rectangle (request 13), copied as a state block is; false
    // with the reason when it answers none or one that is not there to read.
    bool editorRect(AxoEditorRect& rect, std::string& error);

    // --- audio (no allocation) -------------------------------------------
    void sendEvents(AxoEventList* events);
    void process(float** inputs, float** outputs, int32_t frames);

    intptr_t request(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                     float option = 0.0f);
    AxoEffectRecord* record() const { return effect; }
    const HostCallbackLog& callbacks() const { return log; }
    void clearCallbacks();

    float hostSampleRate() const { return sampleRate; }
    int32_t hostBlockSize() const { return blockSize; }

    // The answer to one host code (also what the null-record call gets).
    intptr_t answerHostCode(int32_t code, int32_t index, intptr_t value, void* pointer, float option);

private:
    struct TakenCounts
    {
        int32_t programCount = 0;
        int32_t parameterCount = 0;
        int32_t inputCount = 0;
        int32_t outputCount = 0;
        int32_t flags = 0;
    };

    HostedInstrument();
    void record(CallbackKind kind, int32_t parameter, float value);
    void takeCounts(const AxoEffectRecord& from);
    std::string requestText(int32_t code, int32_t index, intptr_t value = 0);
    std::string pinLabel(int32_t code, int32_t index);

    AxoEffectRecord* effect = nullptr;
    TakenCounts taken;
    bool active = false;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    HostCallbackLog log;
    bool inAudioCall = false;
};

// An answer of the instrument this host cannot take, met where the caller
// has no way to refuse it (a text that fills the buffer it was given): the
// command ends with its message.
class InstrumentAnswerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The function handed to AXOPluginMain; routes each call to its instance.
intptr_t axohostCallback(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value, void* pointer,
                         float option);

// Four-character code as text ("Oxan"); unprintable bytes become '.'.
std::string fourCharText(int32_t code);
