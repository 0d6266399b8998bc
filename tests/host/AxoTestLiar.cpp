// An instrument that answers a host with what it must not take on trust,
// written straight against the effect record (no effect classes), each lie
// chosen by the environment of the process that loads it:
//   AXO_LIAR_RAISE=COUNT@WHEN   raises COUNT (programs, parameters, inputs or
//                               outputs) to one past the host's bound at
//                               request WHEN (0, 10, 11 or 12), at the first
//                               text request (name) or getParameter (get)
//   AXO_LIAR_STATE=WHERE        keeps a state block of 4096 bytes, at WHERE
//   AXO_LIAR_RECT=WHERE         has an editor whose rectangle is at WHERE
//                               (WHERE: good, bad, half, none or kernel)
//   AXO_LIAR_NAME_LENGTH=N      its name (request 45) is N characters long
//   AXO_LIAR_PARAMETER_NAME_LENGTH=N  and so is parameter 1's (request 8)
//   AXO_LIAR_VALUE=X            getParameter answers X for parameter 1
//   AXO_LIAR_PROGRAM=N          its current program is N
// Otherwise: two programs, two parameters at 0.5, one input, two silent
// outputs.
#include "plugin-interface/AxoEffectRecord.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Builds one effect record by hand and reads environment variables at load to choose which answers
// misstate counts, memory or texts. AXOPluginMain resets the record, fills in its honest defaults
// and then calls configure, which sets the file-scope variables that request, process and the
// parameter entries read later. A count lie is applied once: raiseAt overwrites one record field
// the first time its named moment comes. The state and rectangle answers give the host a pointer
// from pointerTo, and the state answer claims kStateBytes whatever memory lies behind that
// pointer.
constexpr int32_t kPrograms = 2;
constexpr int32_t kParameters = 2;
constexpr int32_t kInputs = 1;
constexpr int32_t kOutputs = 2;
constexpr size_t kStateBytes = 4096;

AxoEffectRecord record;
// Chosen by configure from kCounts; while null, raiseAt never changes a count.
int32_t AxoEffectRecord::*raisedCount = nullptr;
int32_t raisedTo = 0;
const char* raisedAt = "";
// Keeps the raise to one, so later requests at the same moment leave the field as it is.
bool raised = false;
const void* statePointer = nullptr;
const void* rectPointer = nullptr;
// Negative means the text is written as it stands; N zero or more means N copies of the text's
// first character.
long nameLength = -1;
long parameterNameLength = -1;
bool answersOddValue = false;
float oddValue = 0.0f;
// intptr_t so that any value SetProgram passes is kept and answered back unchanged.
intptr_t currentProgram = 0;
// Backs the "good" pointer for both the state and the rectangle, and is sized so that a claim of
// kStateBytes stays readable.
uint8_t goodBytes[kStateBytes];

// With AXO_LIAR_RAISE=inputs@11, the first SetBlockSize request sets inputCount to 1025, and every
// later call does nothing.
void raiseAt(const char* moment)
{
    if (raisedCount != nullptr && !raised && std::strcmp(moment, raisedAt) == 0) {
        record.*raisedCount = raisedTo;
        raised = true;
    }
}

// Any word other than bad, kernel, none or half falls through to the good copy.
const void* pointerTo(const char* where)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (std::strcmp(where, "bad") == 0)
        return reinterpret_cast<const void*>(16);
    if (std::strcmp(where, "kernel") == 0)
        return reinterpret_cast<const void*>(0xFFFF800000000000ull);
    if (std::strcmp(where, "none") == 0)
        return mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (std::strcmp(where, "half") == 0) {
        // Its first four bytes end a readable page; the page after is not.
        uint8_t* const pages = static_cast<uint8_t*>(
            mmap(nullptr, page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(pages + page, page, PROT_NONE);
        // With 4096-byte pages this is pages + 4092, so a read of more than four bytes reaches the
        // PROT_NONE page.
        return pages + page - 4;
    }
    static const AxoEditorRect kRect {0, 0, 40, 60};
    // Copied again on each call, so state and rectangle set to "good" share these same bytes.
    std::memcpy(goodBytes, &kRect, sizeof(kRect));
    return goodBytes;
}

// With length 3 and "AxoTestLiar" it writes "AAA" and a terminator, so the host's buffer receives
// length + 1 bytes.
void writeText(void* pointer, const char* text, long length)
{
    char* const to = static_cast<char*>(pointer);
    if (length < 0) {
        std::strcpy(to, text);
        return;
    }
    std::memset(to, text[0], size_t(length));
    to[length] = '\0';
}

void configure()
{
    struct Count
    {
        const char* name;
        int32_t AxoEffectRecord::*count;
        int32_t bound;
    };
    // Each entry pairs a name with its record field and the host's bound; the raise sets the field
    // to bound + 1.
    static const Count kCounts[] = {
        {"programs", &AxoEffectRecord::programCount, 1 << 20},
        {"parameters", &AxoEffectRecord::parameterCount, 1 << 20},
        {"inputs", &AxoEffectRecord::inputCount, 1024},
        {"outputs", &AxoEffectRecord::outputCount, 1024},
    };
    if (const char* raise = std::getenv("AXO_LIAR_RAISE")) {
        const char* const at = std::strchr(raise, '@');
        for (const Count& count : kCounts) {
            // The whole name before '@' must match. "programs@get" compares 8 characters, and
            // count.name[8] is the terminator. "prog@0" fails because name[4] is not. Without an
            // '@', nothing is raised.
            if (at != nullptr && std::strncmp(raise, count.name, size_t(at - raise)) == 0 &&
                count.name[at - raise] == '\0') {
                raisedCount = count.count;
                raisedTo = count.bound + 1;
                // Not checked; a moment that request and getParameter never pass simply never
                // fires.
                raisedAt = at + 1;
            }
        }
    }
    if (const char* where = std::getenv("AXO_LIAR_STATE")) {
        statePointer = pointerTo(where);
        // The flag is added only when the variable is set, so the default record has no state
        // block.
        record.flags |= kAxoFlagStateData;
    }
    if (const char* where = std::getenv("AXO_LIAR_RECT")) {
        rectPointer = pointerTo(where);
        record.flags |= kAxoFlagHasEditor;
    }
    // atol gives 0 for text that is not a number, which writes an empty name.
    if (const char* length = std::getenv("AXO_LIAR_NAME_LENGTH"))
        nameLength = std::atol(length);
    if (const char* length = std::getenv("AXO_LIAR_PARAMETER_NAME_LENGTH"))
        parameterNameLength = std::atol(length);
    if (const char* value = std::getenv("AXO_LIAR_VALUE")) {
        answersOddValue = true;
        oddValue = std::strtof(value, nullptr);
    }
    if (const char* program = std::getenv("AXO_LIAR_PROGRAM"))
        currentProgram = std::atol(program);
}

// Unknown codes answer 0. Every text request fires the "name" moment before writing, so a raise at
// "name" is already in place by the time the host reads that text.
intptr_t request(AxoEffectRecord*, int32_t code, int32_t index, intptr_t value, void* pointer, float)
{
    switch (code) {
    case kAxoRequestOpen:
        raiseAt("0");
        return 0;
    case kAxoRequestClose:
        return 1;
    case kAxoRequestSetSampleRate:
        raiseAt("10");
        return 0;
    case kAxoRequestSetBlockSize:
        raiseAt("11");
        return 0;
    case kAxoRequestSetActive:
        raiseAt("12");
        return 0;
    case kAxoRequestSetProgram:
        // Stored without a range check and answered back by GetProgram.
        currentProgram = value;
        return 0;
    case kAxoRequestGetProgram:
        return currentProgram;
    case kAxoRequestGetProgramName:
    case kAxoRequestGetProgramNameAt:
        raiseAt("name");
        writeText(pointer, "Init", -1);
        return 1;
    case kAxoRequestGetParameterName:
        raiseAt("name");
        // Only parameter 1 takes the length lie; parameter 0 and any other index get "Vol".
        writeText(pointer, index == 1 ? "Pan" : "Vol", index == 1 ? parameterNameLength : -1);
        return 0;
    case kAxoRequestGetParameterValueText:
    case kAxoRequestGetParameterUnit:
        raiseAt("name");
        writeText(pointer, "", -1);
        return 0;
    case kAxoRequestDescribeInput:
    case kAxoRequestDescribeOutput:
        raiseAt("name");
        writeText(static_cast<AxoPinProperties*>(pointer)->label, "Pin", -1);
        return 1;
    case kAxoRequestGetPluginName:
        raiseAt("name");
        writeText(pointer, "AxoTestLiar", nameLength);
        return 1;
    case kAxoRequestGetMakerName:
    case kAxoRequestGetProductTitle:
        raiseAt("name");
        writeText(pointer, "Axo Tests", -1);
        return 1;
    case kAxoRequestGetCategory:
        return kAxoCategoryInstrument;
    case kAxoRequestGetInterfaceVersion:
        return kAxoInterfaceVersion;
    case kAxoRequestGetStateData:
        *static_cast<const void**>(pointer) = statePointer;
        // Claims the full kStateBytes whenever any pointer is set, including bad, half, none and
        // kernel.
        return statePointer != nullptr ? intptr_t(kStateBytes) : 0;
    case kAxoRequestSetStateData:
        return 1;
    case kAxoRequestEditorGetRect:
        *static_cast<const void**>(pointer) = rectPointer;
        return rectPointer != nullptr ? 1 : 0;
    case kAxoRequestEditorOpen:
    case kAxoRequestProcessEvents:
        return 1;
    default:
        return 0;
    }
}

void process(AxoEffectRecord*, float**, float** outputs, int32_t frames)
{
    // Zeroes the kOutputs buffers it was built with, not the record's outputCount, which a raise
    // may have changed.
    for (int32_t output = 0; output < kOutputs; ++output)
        std::memset(outputs[output], 0, sizeof(float) * size_t(frames));
}

float parameters[kParameters] = {0.5f, 0.5f};

void setParameter(AxoEffectRecord*, int32_t index, float value)
{
    // Out-of-range indexes are ignored rather than stored.
    if (index >= 0 && index < kParameters)
        parameters[index] = value;
}

float getParameter(AxoEffectRecord*, int32_t index)
{
    // Fires before the answer, so the call that first reaches getParameter already sees the raised
    // count.
    raiseAt("get");
    if (index == 1 && answersOddValue)
        return oddValue;
    return index >= 0 && index < kParameters ? parameters[index] : 0.0f;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AxoEffectRecord* AXOPluginMain(AxoCallback)
{
    // Reset on each call so that a second entry starts from defaults; configure runs after the
    // defaults so its flags are added to them.
    record = AxoEffectRecord {};
    record.magic = kAxoMagic;
    record.requestEntry = request;
    record.processEntry = process;
    record.setParameterEntry = setParameter;
    record.getParameterEntry = getParameter;
    record.programCount = kPrograms;
    record.parameterCount = kParameters;
    record.inputCount = kInputs;
    record.outputCount = kOutputs;
    record.flags = kAxoFlagBlockProcess | kAxoFlagInstrument;
    record.recordFactor = 1.0f;
    record.uniqueId = axoFourCC('A', 'x', 'L', 'i');
    record.version = 1;
    configure();
    return &record;
}
