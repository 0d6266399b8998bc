// Index of this file:
//   helpers    instances found by their record, texts and bytes copied out
//   callback   the host callback and the instance made, opened and closed
//   requests   names, programs, parameters, state, the editor, audio
//   answers    what the instrument asks of the host, recorded and answered
#include "host/HostedInstrument.h"

#include "host/MessageText.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

// ===========================================================================
// helpers
// ===========================================================================
namespace {

// Capacity reserved for the callback log before any audio call, so that recording during
// processing can append without allocating until 4096 records are held.
constexpr size_t kReservedCallbackRecords = 4096;
// Passed as the value of the program-name-at request; programName sends it with every lookup.
constexpr int32_t kProgramNameCategoryAny = -1;

// Capabilities this host answers yes to.
constexpr const char* kSupportedCapabilities[] = {
    "sendAxoEvents",
    "sendAxoMidiEvent",
};

// The callback carries no user pointer, so each instance is found by its record.
// A few slots suffice: the host runs a handful of instruments at most.
struct InstanceSlot
{
    // Null in a free slot; registerInstance takes the first slot whose record is null.
    AxoEffectRecord* record;
    HostedInstrument* instance;
};
// With all 32 slots taken, registerInstance returns without storing, and callbacks for that record
// then reach no instance.
constexpr int kInstanceSlots = 32;
InstanceSlot instanceSlots[kInstanceSlots] = {};
// The instance whose entry call is running: its record is unknown until the entry returns.
HostedInstrument* instanceBeingCreated = nullptr;

// Called only after create has accepted the record, so callbacks made during the entry call are
// routed through instanceBeingCreated instead.
void registerInstance(AxoEffectRecord* record, HostedInstrument* instance)
{
    for (InstanceSlot& slot : instanceSlots) {
        if (slot.record == nullptr) {
            slot = {record, instance};
            return;
        }
    }
}

// Matches on the instance rather than the record, so it clears the slot even after close has set
// effect to null; calling it twice is harmless.
void unregisterInstance(const HostedInstrument* instance)
{
    for (InstanceSlot& slot : instanceSlots) {
        if (slot.instance == instance)
            slot = {nullptr, nullptr};
    }
}

// A null or unregistered record falls back to instanceBeingCreated, which is non-null only while
// create is inside the entry call.
HostedInstrument* instanceOf(const AxoEffectRecord* record)
{
    if (record != nullptr) {
        for (const InstanceSlot& slot : instanceSlots) {
            if (slot.record == record)
                return slot.instance;
        }
    }
    return instanceBeingCreated;
}

// The destination must hold kAxoNameTextSize bytes: strncpy fills at most all but the last byte,
// and the last byte is then set to the terminator, so a longer text is cut short rather than left
// unterminated.
void copyText(void* destination, const char* text)
{
    if (destination == nullptr)
        return;
    std::strncpy(static_cast<char*>(destination), text, kAxoNameTextSize - 1);
    static_cast<char*>(destination)[kAxoNameTextSize - 1] = '\0';
}

// Without an instance the host answers only the version query; every other code gets 0.
intptr_t answerWithoutInstance(int32_t code)
{
    return code == kAxoHostVersion ? kAxoInterfaceVersion : 0;
}

// An empty string means the count is acceptable; for example a count of 40 with most 32 and
// "inputs" yields a message naming 40 and the range 0 to 32.
std::string countProblem(int32_t count, int32_t most, const char* what)
{
    if (count >= 0 && count <= most)
        return std::string();
    return "the instrument's effect record gives " + std::to_string(count) + " " + what + " (this host takes 0 to " +
           std::to_string(most) + ")";
}

// Copies bytes an instrument points to, which may not all be there. They go
// through a pipe: its write answers EFAULT for memory that is not mapped or
// not readable, a kernel address included, where reading it would end the
// host, and needs no permission that a seccomp filter or container profile
// may deny. The pipe never blocks, and holds each piece only until it is
// read back. 0 when all is copied, EFAULT when not all is there, or why the
// pipe failed.
int copyInstrumentBytes(const void* source, size_t size, void* target)
{
    // Index 0 is the read end, index 1 the write end.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return errno;
    // Each write moves at most 64 KiB, and it is read back fully before the next write, so the
    // pipe never holds more than one piece; 150000 bytes go as 65536, 65536 and 18928.
    constexpr size_t kPiece = 64 * 1024;
    const uintptr_t from = reinterpret_cast<uintptr_t>(source);
    uint8_t* const to = static_cast<uint8_t*>(target);
    int failure = 0;
    for (size_t done = 0; failure == 0 && done < size;) {
        const ssize_t written =
            write(ends[1], reinterpret_cast<const void*>(from + done), std::min(size - done, kPiece));
        // A write cut short by a signal leaves failure at 0 and the loop tries the same offset
        // again; a zero-byte write becomes EIO, so the loop cannot spin without progress.
        if (written <= 0) {
            failure = written < 0 && errno == EINTR ? 0 : written < 0 ? errno : EIO;
            continue;
        }
        // Reads until the whole piece just written is in the target, retrying on EINTR just as the
        // write does.
        for (ssize_t taken = 0; failure == 0 && taken < written;) {
            const ssize_t got = read(ends[0], to + done + size_t(taken), size_t(written - taken));
            if (got > 0)
                taken += got;
            else
                failure = got < 0 && errno == EINTR ? 0 : got < 0 ? errno : EIO;
        }
        // Advanced only after the piece has been read back, so done always counts bytes already in
        // the target.
        done += size_t(written);
    }
    // Both ends are closed on every path after the pipe opens, whether or not the copy failed.
    close(ends[0]);
    close(ends[1]);
    return failure;
}

// Why bytes the instrument handed over as `what` were not taken.
std::string copyProblem(int failure, const std::string& what)
{
    // EFAULT is reported as missing bytes, not as a system error, because the pipe write returns
    // it for memory that cannot be read.
    if (failure == EFAULT)
        return what + " is not all there to read";
    return "cannot copy " + what + " (" + systemReason(failure) + ")";
}

// The text an instrument wrote into a buffer of kTextRoom bytes; one that
// reaches its last byte may have run past it, and is not taken.
std::string takeText(const char* text, int32_t code, int32_t index)
{
    // strnlen never looks past the buffer, so a text with no terminator yields kTextRoom here.
    const size_t length = strnlen(text, HostedInstrument::kTextRoom);
    // A length of kTextRoom - 1 puts the terminator on the last byte, and kTextRoom means there is
    // none; either way the instrument may have written past the buffer, so both are rejected.
    if (length >= HostedInstrument::kTextRoom - 1)
        throw InstrumentAnswerError("the instrument's text for request " + std::to_string(code) + " (index " +
                                    std::to_string(index) + ") fills all " +
                                    std::to_string(HostedInstrument::kTextRoom) + " bytes the host gave it");
    return std::string(text, length);
}

} // namespace

// ===========================================================================
// callback
// ===========================================================================
std::string fourCharText(int32_t code)
{
    // Reads the most significant byte first; 0x41420A43 gives "AB.C", with the unprintable 0x0A
    // shown as a dot.
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char letter = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (letter >= 0x20 && letter < 0x7F) ? letter : '.';
    }
    return text;
}

intptr_t axohostCallback(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value, void* pointer,
                         float option)
{
    // Resolved on every call, since the instrument passes only its record to the host.
    HostedInstrument* const instance = instanceOf(record);
    if (instance == nullptr)
        return answerWithoutInstance(code);
    return instance->answerHostCode(code, index, value, pointer, option);
}

// Reserving here gives the log its capacity before any audio call, and record relies on that
// capacity.
HostedInstrument::HostedInstrument()
{
    log.records.reserve(kReservedCallbackRecords);
}

std::unique_ptr<HostedInstrument> HostedInstrument::create(AxoPluginMainFunction entry, std::string& error)
{
    if (entry == nullptr) {
        error = "no entry point";
        return nullptr;
    }
    std::unique_ptr<HostedInstrument> instance(new HostedInstrument());
    // Set before the entry runs, so that callbacks made while the instrument builds its record,
    // such as the version query, reach this instance.
    instanceBeingCreated = instance.get();
    AxoEffectRecord* const created = entry(axohostCallback);
    // Cleared as soon as the entry returns, before any check, so a rejected instance is not left
    // as the fallback target.
    instanceBeingCreated = nullptr;
    if (created == nullptr) {
        error = "the instrument refused to be created (" AXO_PLUGIN_MAIN_NAME " returned nothing)";
        return nullptr;
    }
    if (created->magic != kAxoMagic) {
        error = "the bundle's " AXO_PLUGIN_MAIN_NAME " returned something that is not an effect record (magic '" +
                fourCharText(created->magic) + "')";
        return nullptr;
    }
    if (created->requestEntry == nullptr || created->processEntry == nullptr ||
        created->getParameterEntry == nullptr || created->setParameterEntry == nullptr) {
        error = "the instrument's effect record lacks entry functions";
        return nullptr;
    }
    // The counts are copied into taken before they are checked, so recordProblem reads the copy
    // and not the instrument's record.
    instance->takeCounts(*created);
    error = instance->recordProblem();
    if (!error.empty()) {
        // A record that fails the count check is closed here because effect is still null, so the
        // destructor's close would do nothing.
        created->requestEntry(created, kAxoRequestClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }
    if ((created->flags & kAxoFlagBlockProcess) == 0) {
        // Without replacing processing the only way left would add into the buffers.
        error = "the instrument does not offer replacing processing";
        created->requestEntry(created, kAxoRequestClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }
    // Effect is set only once every check has passed; until then request, process and the
    // parameter calls do nothing.
    instance->effect = created;
    registerInstance(created, instance.get());
    return instance;
}

HostedInstrument::~HostedInstrument()
{
    // Close comes before unregistering, so callbacks the instrument makes while closing still find
    // this instance.
    close();
    unregisterInstance(this);
}

void HostedInstrument::takeCounts(const AxoEffectRecord& from)
{
    // A snapshot of the record's counts and flags, taken in create and again after open.
    taken = {from.programCount, from.parameterCount, from.inputCount, from.outputCount, from.flags};
}

std::string HostedInstrument::recordProblem() const
{
    // Checks stop at the first problem: programs, then parameters, inputs and outputs.
    std::string problem = countProblem(taken.programCount, kMostPrograms, "programs");
    if (problem.empty())
        problem = countProblem(taken.parameterCount, kMostParameters, "parameters");
    if (problem.empty())
        problem = countProblem(taken.inputCount, kMostPins, "inputs");
    if (problem.empty())
        problem = countProblem(taken.outputCount, kMostPins, "outputs");
    return problem;
}

intptr_t HostedInstrument::request(int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    // With no effect, before a successful create or after close, every request answers 0.
    if (effect == nullptr)
        return 0;
    return effect->requestEntry(effect, code, index, value, pointer, option);
}

void HostedInstrument::open()
{
    // The counts are taken again afterwards because an instrument may change them while it opens.
    request(kAxoRequestOpen);
    // An instrument may set its counts as it opens, and only then.
    if (effect != nullptr)
        takeCounts(*effect);
}

void HostedInstrument::setSampleRate(float rate)
{
    // Kept so the host can answer the instrument's own sample-rate query with the same value.
    sampleRate = rate;
    request(kAxoRequestSetSampleRate, 0, 0, nullptr, rate);
}

void HostedInstrument::setBlockSize(int32_t frames)
{
    // Kept for the instrument's block-size query, which answerHostCode serves from this field.
    blockSize = frames;
    request(kAxoRequestSetBlockSize, 0, frames);
}

void HostedInstrument::activate()
{
    // The active flag stops a repeated activation from being sent twice.
    if (effect == nullptr || active)
        return;
    request(kAxoRequestSetActive, 0, 1);
    active = true;
}

void HostedInstrument::deactivate()
{
    if (effect == nullptr || !active)
        return;
    request(kAxoRequestSetActive, 0, 0);
    active = false;
}

void HostedInstrument::close()
{
    if (effect == nullptr)
        return;
    // Deactivating first means close is the only step needed to shut an active instrument down.
    deactivate();
    // The record is held in a local because effect is set to null right after the close request.
    AxoEffectRecord* const closing = effect;
    closing->requestEntry(closing, kAxoRequestClose, 0, 0, nullptr, 0.0f);
    effect = nullptr;
    // Unregistered here so the record's address, which may be reused, no longer maps to this
    // instance.
    unregisterInstance(this);
}

// ===========================================================================
// requests
// ===========================================================================
std::string HostedInstrument::requestText(int32_t code, int32_t index, intptr_t value)
{
    // Zero-filled, so an instrument that writes nothing gives an empty string rather than leftover
    // bytes.
    char text[kTextRoom] = {};
    request(code, index, value, text);
    return takeText(text, code, index);
}

std::string HostedInstrument::pluginName()
{
    return requestText(kAxoRequestGetPluginName, 0);
}

std::string HostedInstrument::makerName()
{
    return requestText(kAxoRequestGetMakerName, 0);
}

std::string HostedInstrument::productTitle()
{
    return requestText(kAxoRequestGetProductTitle, 0);
}

int32_t HostedInstrument::vendorVersion()
{
    return static_cast<int32_t>(request(kAxoRequestGetVersionNumber));
}

int32_t HostedInstrument::category()
{
    return static_cast<int32_t>(request(kAxoRequestGetCategory));
}

int32_t HostedInstrument::interfaceVersion()
{
    return static_cast<int32_t>(request(kAxoRequestGetInterfaceVersion));
}

int32_t HostedInstrument::queryCapability(const char* capability)
{
    // The cast only fits the request signature; the capability text is passed as the pointer
    // argument.
    return static_cast<int32_t>(request(kAxoRequestQueryCapability, 0, 0, const_cast<char*>(capability)));
}

std::string HostedInstrument::pinLabel(int32_t code, int32_t index)
{
    // The record opens with its label: a label too long runs on into room
    // behind the record, as a text does.
    alignas(AxoPinProperties) char room[kTextRoom] = {};
    // The label sits at the start of the record, and the extra room behind it is what takeText
    // measures against.
    static_assert(sizeof(AxoPinProperties) <= kTextRoom, "the pin record fits its room");
    AxoPinProperties* const pin = new (room) AxoPinProperties {};
    // An answer of 0 means the pin is not described, and the label is then empty.
    if (request(code, index, 0, pin) == 0)
        return std::string();
    return takeText(room, code, index);
}

std::string HostedInstrument::inputLabel(int32_t index)
{
    return pinLabel(kAxoRequestDescribeInput, index);
}

std::string HostedInstrument::outputLabel(int32_t index)
{
    return pinLabel(kAxoRequestDescribeOutput, index);
}

int32_t HostedInstrument::currentProgram()
{
    return static_cast<int32_t>(request(kAxoRequestGetProgram));
}

void HostedInstrument::setCurrentProgram(int32_t program)
{
    request(kAxoRequestSetProgram, 0, program);
}

std::string HostedInstrument::currentProgramName()
{
    return requestText(kAxoRequestGetProgramName, 0);
}

std::string HostedInstrument::programName(int32_t program)
{
    char text[kTextRoom] = {};
    // A non-zero answer means the instrument can name a program directly; otherwise the host falls
    // back to switching programs.
    if (request(kAxoRequestGetProgramNameAt, program, kProgramNameCategoryAny, text) != 0)
        return takeText(text, kAxoRequestGetProgramNameAt, program);
    // For example, with program 2 current and program 5 asked for, the host sets 5, reads the
    // name, then sets 2 again.
    const int32_t previous = currentProgram();
    if (program == previous)
        return currentProgramName();
    setCurrentProgram(program);
    std::string name = currentProgramName();
    setCurrentProgram(previous);
    return name;
}

std::string HostedInstrument::parameterName(int32_t index)
{
    return requestText(kAxoRequestGetParameterName, index);
}

std::string HostedInstrument::parameterValueText(int32_t index)
{
    return requestText(kAxoRequestGetParameterValueText, index);
}

std::string HostedInstrument::parameterUnit(int32_t index)
{
    return requestText(kAxoRequestGetParameterUnit, index);
}

float HostedInstrument::parameter(int32_t index)
{
    // The parameter entries bypass request, so they check for a closed instrument themselves.
    if (effect == nullptr)
        return 0.0f;
    return effect->getParameterEntry(effect, index);
}

void HostedInstrument::setParameter(int32_t index, float value)
{
    if (effect == nullptr)
        return;
    effect->setParameterEntry(effect, index, value);
}

bool HostedInstrument::saveStateData(std::vector<uint8_t>& block, std::string& error, bool oneProgram)
{
    block.clear();
    void* data = nullptr;
    // Index 1 asks for one program's state and index 0 for the whole state; the instrument answers
    // with the size and fills data with its address.
    const intptr_t size = request(kAxoRequestGetStateData, oneProgram ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) {
        error = "the instrument handed over no state";
        return false;
    }
    // The shift turns the byte limit into MiB for the message; a limit of 1 << 20 bytes reads as 1
    // MiB.
    if (uintptr_t(size) > kLargestStateBytes) {
        error = "the instrument's state block is " + std::to_string(size) + " bytes, more than the " +
                std::to_string(kLargestStateBytes >> 20) + " MiB a state file holds";
        return false;
    }
    // Sized before the copy, so a failure leaves block cleared and never holds a partial copy.
    block.resize(size_t(size));
    const int failure = copyInstrumentBytes(data, size_t(size), block.data());
    if (failure != 0) {
        block.clear();
        error = copyProblem(failure, "the instrument's state block of " + std::to_string(size) + " bytes");
        return false;
    }
    return true;
}

bool HostedInstrument::editorRect(AxoEditorRect& rect, std::string& error)
{
    AxoEditorRect* given = nullptr;
    // The instrument hands back a pointer to its own rectangle, which is then copied out through
    // the pipe because it may not be readable.
    if (request(kAxoRequestEditorGetRect, 0, 0, &given) == 0 || given == nullptr) {
        error = "the instrument's editor gives no size (request 13 answered nothing)";
        return false;
    }
    const int failure = copyInstrumentBytes(given, sizeof(rect), &rect);
    if (failure != 0) {
        error = copyProblem(failure, "the instrument's editor rectangle (request 13)");
        return false;
    }
    return true;
}

bool HostedInstrument::loadStateData(const std::vector<uint8_t>& block, bool oneProgram)
{
    // An empty block is refused without calling the instrument.
    if (block.empty())
        return false;
    // The instrument may keep reading while it parses; hand it a private copy.
    std::vector<uint8_t> copy(block);
    // A non-zero answer from the instrument counts as success.
    return request(kAxoRequestSetStateData, oneProgram ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}

void HostedInstrument::sendEvents(AxoEventList* events)
{
    // While this flag is set, record drops callbacks once the log is full instead of growing it.
    inAudioCall = true;
    request(kAxoRequestProcessEvents, 0, 0, events);
    inAudioCall = false;
}

void HostedInstrument::process(float** inputs, float** outputs, int32_t frames)
{
    if (effect == nullptr)
        return;
    // Bracketed by the audio flag, just as sendEvents is, so callbacks made during processing do
    // not allocate.
    inAudioCall = true;
    effect->processEntry(effect, inputs, outputs, frames);
    inAudioCall = false;
}

void HostedInstrument::clearCallbacks()
{
    // Clearing a vector keeps its capacity, so the reserve from the constructor remains for later
    // audio calls.
    log.records.clear();
    log.idleRequests = 0;
    log.droppedRecords = 0;
}

// ===========================================================================
// answers
// ===========================================================================
size_t HostCallbackLog::count(CallbackKind kind) const
{
    // Walks every record, so its cost grows with the length of the log.
    size_t n = 0;
    for (const CallbackRecord& r : records)
        n += r.kind == kind ? 1 : 0;
    return n;
}

void HostedInstrument::record(CallbackKind kind, int32_t parameter, float value)
{
    // Outside an audio call the log grows past its reserve; inside one, records beyond capacity
    // are only counted in droppedRecords.
    if (inAudioCall && log.records.size() >= log.records.capacity()) {
        ++log.droppedRecords;
        return;
    }
    log.records.push_back({kind, parameter, value});
}

intptr_t HostedInstrument::answerHostCode(int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    (void)value;
    switch (code) {
    case kAxoHostAutomate:
        // Automation records the parameter index with its new value, which arrives in option.
        record(CallbackKind::kAutomation, index, option);
        return 0;
    case kAxoHostVersion:
        return kAxoInterfaceVersion;
    case kAxoHostIdle:
        // Idle requests are both counted and recorded, so the counter still rises when records are
        // dropped.
        ++log.idleRequests;
        record(CallbackKind::kIdle, 0, 0.0f);
        return 0;
    case kAxoHostRequestMidiInput:
        return 1;
    case kAxoHostGetSampleRate:
        // The rate is cut to an integer, so 44100.0 answers 44100 and 22050.5 answers 22050.
        return static_cast<intptr_t>(sampleRate);
    case kAxoHostGetBlockSize:
        return blockSize;
    case kAxoHostCode32:  // the host's vendor text
        copyText(pointer, kHostVendor);
        // Answers 1 only when there was a buffer to write the text into.
        return pointer != nullptr ? 1 : 0;
    case kAxoHostCode33:  // the host's product text
        copyText(pointer, kHostName);
        return pointer != nullptr ? 1 : 0;
    case kAxoHostCode34:  // the host's version
        return kHostVersion;
    case kAxoHostSupports:
        if (pointer == nullptr)
            return 0;
        // A capability is supported only on an exact, case-sensitive match with one of the listed
        // names.
        for (const char* capability : kSupportedCapabilities) {
            if (std::strcmp(static_cast<const char*>(pointer), capability) == 0)
                return 1;
        }
        return 0;
    case kAxoHostBeginEdit:
    case kAxoHostEndEdit:
        // Begin and end share one branch and record the parameter index without a value; both
        // answer 1.
        record(code == kAxoHostBeginEdit ? CallbackKind::kBeginEdit : CallbackKind::kEndEdit, index, 0.0f);
        return 1;
    // Any code the host does not handle answers 0.
    default:
        return 0;
    }
}
