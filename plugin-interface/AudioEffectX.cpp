/*
 * Routes the host's request codes 25 to 79 to virtual operations, most of whose defaults here
 * decline with false or 0, and passes every other code to AudioEffect::handleRequest. Answers go
 * back as intptr_t: bool results become 1 or 0, and null buffers are refused before any operation
 * runs. The host-code wrappers all go through callHost, and refreshSampleRate and refreshBlockSize
 * keep the stored value when the host's answer is unusable. Pin layouts are single calloc blocks,
 * a header plus count entries, released with free; the copy helpers allow a layout or entry to be
 * copied onto itself.
 */
#include "plugin-interface/AudioEffectX.h"

#include "plugin-interface/AEffEditor.h"
#include "plugin-interface/ParameterText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Leaves room in the 64-byte PinLayoutEntry::name for the terminator.
constexpr int kPinLayoutNameCharacters = 63;
// Keeps only the low 8 bits of value and option, since AxoKeyCode stores virtualKey and modifiers
// as uint8_t.
constexpr uint8_t kLowByte = 0xFF;

// Turns an operation's bool into the 1 or 0 carried by the intptr_t request answer.
intptr_t asAnswer(bool answer) { return answer ? 1 : 0; }

}  // namespace

// ===========================================================================
// Requests 25 to 79
// ===========================================================================
intptr_t AudioEffectX::handleRequest(int32_t code, int32_t index, intptr_t value, void* pointer, float option)
{
    // Both views are computed once for every case. value32 cuts value to 32 bits, so a value of
    // 0x100000005 is read as 5 by the cases that use it.
    char* const text = static_cast<char*>(pointer);
    const int32_t value32 = static_cast<int32_t>(value);
    switch (code) {
    case kAxoRequestProcessEvents:
        // A null event list answers 0 without calling receiveEvents, so overrides can rely on a
        // non-null list.
        if (pointer == nullptr)
            return 0;
        return receiveEvents(static_cast<AxoEventList*>(pointer));
    case kAxoRequest26:
        return asAnswer(onRequest26(index));
    // Text requests: a host that passes no buffer gets nothing written; text
    // answers go through HostText so they fit the host's buffer.
    case kAxoRequestSetParameterFromText:
        return text != nullptr ? asAnswer(setParameterFromText(index, text)) : 0;
    case kAxoRequestGetProgramNameAt: {
        if (text == nullptr)
            return 0;
        // The getter writes into scratch, and the host buffer is only written after it succeeds.
        // The arguments are swapped on purpose: the request carries the program in index and the
        // category in value, while getProgramNameAt takes (category, index).
        HostText scratch;
        if (!getProgramNameAt(value32, index, scratch.text))
            return 0;
        scratch.handTo(text, kAxoNameTextSize);
        return 1;
    }
    case kAxoRequestDescribeInput:
        // The pin-properties record belongs to the host; a null one answers 0 without calling
        // describeInput.
        if (pointer == nullptr)
            return 0;
        return asAnswer(describeInput(index, static_cast<AxoPinProperties*>(pointer)));
    case kAxoRequestDescribeOutput:
        if (pointer == nullptr)
            return 0;
        return asAnswer(describeOutput(index, static_cast<AxoPinProperties*>(pointer)));
    case kAxoRequestGetCategory:
        return getCategory();
    case kAxoRequest38:
        // A nonzero index becomes the flag argument.
        return asAnswer(onRequest38(pointer, value, index != 0));
    case kAxoRequest39:
        return asAnswer(onRequest39(pointer, value));
    case kAxoRequest40:
        return asAnswer(onRequest40(pointer, value));
    case kAxoRequest41:
        return asAnswer(onRequest41(pointer));
    case kAxoRequest42:
        // The integer value is reinterpreted as the first pointer, and the request's pointer is
        // passed as the second.
        return asAnswer(onRequest42(reinterpret_cast<void*>(value), pointer));
    case kAxoRequest44:
        return asAnswer(onRequest44(value != 0));
    case kAxoRequestGetPluginName:
    case kAxoRequestGetMakerName:
    case kAxoRequestGetProductTitle: {
        if (text == nullptr)
            return 0;
        HostText scratch;
        // The three name requests share one scratch buffer and one copy path; only the getter
        // differs. For example, code 47 calls getMakerName.
        const bool known = code == kAxoRequestGetPluginName  ? getPluginName(scratch.text)
                           : code == kAxoRequestGetMakerName ? getMakerName(scratch.text)
                                                             : getProductTitle(scratch.text);
        if (!known)
            return 0;
        scratch.handTo(text, kAxoNameTextSize);
        return 1;
    }
    case kAxoRequestGetVersionNumber:
        // The version number is returned as is, not through asAnswer, so the whole number reaches
        // the host.
        return getVersionNumber();
    case kAxoRequestVendor:
        return handleVendorRequest(index, value, pointer, option);
    case kAxoRequestQueryCapability:
        // The answer is returned unchanged so that -1 (no) survives; asAnswer would fold it into 0
        // or 1. A null text answers 0, which means no opinion.
        return text != nullptr ? queryCapability(text) : 0;
    case kAxoRequest52:
        return onRequest52();
    case kAxoRequest56:
        return asAnswer(onRequest56(index, pointer));
    case kAxoRequestGetInterfaceVersion:
        return getInterfaceVersion();
    case kAxoRequestEditorKeyDown:
    case kAxoRequestEditorKeyUp: {
        // With no editor object, key and knob-style requests answer 0.
        if (editor == nullptr)
            return 0;
        // For example, index 97, value 0x104 and option 3.0 give character 97, virtualKey 4 and
        // modifiers 3.
        AxoKeyCode key = keyCodeFromRequest(index, value, option);
        const bool used = code == kAxoRequestEditorKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return asAnswer(used);
    }
    case kAxoRequestEditorSetKnobDragStyle:
        if (editor == nullptr)
            return 0;
        return asAnswer(editor->setKnobDragStyle(value32));
    case kAxoRequest62:
        // Requests 62 to 64 pass the int answer through, so onRequest63's default of -1 reaches
        // the host unchanged.
        return onRequest62(index, pointer);
    case kAxoRequest63:
        return onRequest63(index, pointer);
    case kAxoRequest64:
        return onRequest64(index, pointer);
    case kAxoRequestHasChannelProgramChanged:
        return asAnswer(hasChannelProgramChanged(index));
    case kAxoRequest66:
        return asAnswer(onRequest66(index, pointer));
    case kAxoRequest67:
        return asAnswer(onRequest67());
    case kAxoRequest68:
        return asAnswer(onRequest68());
    case kAxoRequest69:
        // Both arguments are read as void** out-slots; value is reinterpreted as the first.
        return asAnswer(onRequest69(reinterpret_cast<void**>(value), static_cast<void**>(pointer)));
    case kAxoRequest70:
        return onRequest70(pointer);
    case kAxoRequest71:
        return onRequest71();
    case kAxoRequest72:
        return onRequest72();
    case kAxoRequest73:
        return onRequest73(value32);
    case kAxoRequest74:
        return asAnswer(onRequest74(value32, option));
    case kAxoRequest75:
        return onRequest75(pointer);
    case kAxoRequest76:
        return onRequest76(pointer);
    case kAxoRequest77:
        return asAnswer(onRequest77(value32));
    case kAxoRequest78:
        return onRequest78();
    case kAxoRequest79:
        return onRequest79();
    default:
        // Codes not listed here, including 0 to 24 and the unnamed codes inside 25 to 79, go on
        // with the original value and option, not the 32-bit copy.
        return AudioEffect::handleRequest(code, index, value, pointer, option);
    }
}

AxoKeyCode AudioEffectX::keyCodeFromRequest(int32_t index, intptr_t value, float option)
{
    // Zero-initialising the key leaves modifiers and the reserved bytes 0 when the option is not
    // usable.
    AxoKeyCode key = {};
    key.character = index;
    // Going through uintptr_t keeps the mask well-defined for negative values; a value of -1 gives
    // virtualKey 255.
    key.virtualKey = static_cast<uint8_t>(static_cast<uintptr_t>(value) & kLowByte);
    // Converting NaN or an out-of-range float to an integer is undefined.
    constexpr float kIntegerLimit = 2147483648.0f;
    const bool representable = std::isfinite(option) && option > -kIntegerLimit && option < kIntegerLimit;
    // The float is truncated before masking. Option 5.7 gives modifiers 5, and -1.0 goes through
    // int32 -1 and uint32 0xFFFFFFFF to 255.
    if (representable)
        key.modifiers = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(option)) & kLowByte);
    return key;
}

void AudioEffectX::activate()
{
    // Only an answer of exactly 1 counts as a yes. A capability answer of -1 or 0 asks for MIDI
    // only when the record's instrument bit is set.
    const bool wantsMidi =
        (hostRecord.flags & kAxoFlagInstrument) != 0 || queryCapability("receiveAxoMidiEvent") == 1;
    // requestMidiInput sends host code 6 with value 1; its answer is ignored.
    if (wantsMidi)
        requestMidiInput(1);
}

// ===========================================================================
// Defaults of the added operations
// ===========================================================================
bool AudioEffectX::onRequest26(int32_t /*index*/) { return true; }
// The text and record getters below leave the passed buffer untouched and answer false, so
// handleRequest copies nothing and answers 0.
bool AudioEffectX::setParameterFromText(int32_t /*index*/, char* /*text*/) { return false; }
bool AudioEffectX::onRequest56(int32_t /*index*/, void* /*pointer*/) { return false; }
bool AudioEffectX::getProgramNameAt(int32_t /*category*/, int32_t /*index*/, char* /*text*/) { return false; }
bool AudioEffectX::onRequest67() { return false; }
bool AudioEffectX::onRequest68() { return false; }
int32_t AudioEffectX::onRequest75(void* /*pointer*/) { return 0; }
int32_t AudioEffectX::onRequest76(void* /*pointer*/) { return 0; }
bool AudioEffectX::describeInput(int32_t /*index*/, AxoPinProperties* /*properties*/) { return false; }
bool AudioEffectX::describeOutput(int32_t /*index*/, AxoPinProperties* /*properties*/) { return false; }
bool AudioEffectX::onRequest42(void* /*first*/, void* /*second*/) { return false; }

// Both slots are cleared, so a caller that reads them after the false answer finds null instead of
// its own earlier contents.
bool AudioEffectX::onRequest69(void** first, void** second)
{
    if (first != nullptr)
        *first = nullptr;
    if (second != nullptr)
        *second = nullptr;
    return false;
}

bool AudioEffectX::onRequest44(bool /*on*/) { return false; }
bool AudioEffectX::onRequest74(int32_t /*value*/, float /*option*/) { return false; }
bool AudioEffectX::onRequest77(int32_t /*value*/) { return false; }
int32_t AudioEffectX::onRequest78() { return 0; }
int32_t AudioEffectX::onRequest79() { return 0; }
// The default ignores the list, so events for the next block are dropped unless an instrument
// overrides this.
int32_t AudioEffectX::receiveEvents(AxoEventList* /*events*/) { return 0; }
int32_t AudioEffectX::onRequest71() { return 0; }
int32_t AudioEffectX::onRequest72() { return 0; }
bool AudioEffectX::onRequest41(void* /*pointer*/) { return false; }
int32_t AudioEffectX::onRequest73(int32_t value) { return value; }
int32_t AudioEffectX::onRequest52() { return 0; }
bool AudioEffectX::getPluginName(char* /*text*/) { return false; }
bool AudioEffectX::getMakerName(char* /*text*/) { return false; }
bool AudioEffectX::getProductTitle(char* /*text*/) { return false; }
int32_t AudioEffectX::getVersionNumber() { return 0; }

intptr_t AudioEffectX::handleVendorRequest(int32_t /*index*/, intptr_t /*value*/, void* /*pointer*/,
                                           float /*option*/)
{
    return 0;
}

int32_t AudioEffectX::queryCapability(const char* /*text*/) { return 0; }
int32_t AudioEffectX::getInterfaceVersion() { return kAxoInterfaceVersion; }

int32_t AudioEffectX::getCategory()
{
    // The category follows the record's flags. Flags 0x110 contain 0x100 and give
    // kAxoCategoryInstrument (2); flags 0x10 give kAxoCategoryUnknown (0).
    return (hostRecord.flags & kAxoFlagInstrument) != 0 ? kAxoCategoryInstrument : kAxoCategoryUnknown;
}

int32_t AudioEffectX::onRequest62(int32_t /*index*/, void* /*pointer*/) { return 0; }
int32_t AudioEffectX::onRequest63(int32_t /*index*/, void* /*pointer*/) { return -1; }
int32_t AudioEffectX::onRequest64(int32_t /*index*/, void* /*pointer*/) { return 0; }
bool AudioEffectX::hasChannelProgramChanged(int32_t /*channel*/) { return false; }
bool AudioEffectX::onRequest66(int32_t /*index*/, void* /*pointer*/) { return false; }
int32_t AudioEffectX::onRequest70(void* /*pointer*/) { return 0; }
bool AudioEffectX::onRequest38(void* /*pointer*/, intptr_t /*value*/, bool /*flag*/) { return false; }
bool AudioEffectX::onRequest39(void* /*pointer*/, intptr_t /*value*/) { return false; }
bool AudioEffectX::onRequest40(void* /*pointer*/, intptr_t /*value*/) { return false; }

void AudioEffectX::setBlockSizeAndRate(int32_t size, float rate)
{
    // Both values are stored as given, with none of the positive-value checks that
    // refreshBlockSize and refreshSampleRate apply.
    blockSize = size;
    sampleRate = rate;
}

// ===========================================================================
// Host-code wrappers (callHost answers 0 and sends nothing without a callback)
// ===========================================================================
bool AudioEffectX::beginParameterEdit(int32_t index) { return callHost(kAxoHostBeginEdit, index) != 0; }
bool AudioEffectX::endParameterEdit(int32_t index) { return callHost(kAxoHostEndEdit, index) != 0; }
bool AudioEffectX::callHostOpcode13() { return callHost(kAxoHostCode13) != 0; }
bool AudioEffectX::callHostOpcode14() { return callHost(kAxoHostCode14) != 0; }

double AudioEffectX::refreshSampleRate()
{
    // The host answers with an integer. An answer of 48000 stores 48000.0f, while 0, which is also
    // the answer without a callback, keeps the previous rate. The float is widened to double on
    // return.
    const intptr_t rate = callHost(kAxoHostGetSampleRate);
    if (rate > 0)
        sampleRate = static_cast<float>(rate);
    return sampleRate;
}

int32_t AudioEffectX::refreshBlockSize()
{
    // For example, an answer of 512 stores 512. Zero or negative answers, including the 0 given
    // without a callback, keep the stored size.
    const intptr_t size = callHost(kAxoHostGetBlockSize);
    // An answer beyond 32 bits would be cut into a wrong (maybe negative) size.
    if (size > 0 && size <= std::numeric_limits<int32_t>::max())
        blockSize = static_cast<int32_t>(size);
    return blockSize;
}

intptr_t AudioEffectX::callHostOpcode18() { return callHost(kAxoHostCode18); }
intptr_t AudioEffectX::callHostOpcode19() { return callHost(kAxoHostCode19); }
// The value travels in the value argument with index 0, and the answer is reinterpreted as a
// pointer.
void* AudioEffectX::callHostOpcode7(int32_t value) { return reinterpret_cast<void*>(callHost(kAxoHostCode7, 0, value)); }
intptr_t AudioEffectX::callHostOpcode23() { return callHost(kAxoHostCode23); }
intptr_t AudioEffectX::callHostOpcode24() { return callHost(kAxoHostCode24); }
bool AudioEffectX::callHostOpcode32(void* pointer) { return callHost(kAxoHostCode32, 0, 0, pointer) != 0; }
bool AudioEffectX::callHostOpcode33(void* pointer) { return callHost(kAxoHostCode33, 0, 0, pointer) != 0; }
intptr_t AudioEffectX::callHostOpcode34() { return callHost(kAxoHostCode34); }

intptr_t AudioEffectX::callHostOpcode35(int32_t index, intptr_t value, void* pointer, float option)
{
    return callHost(kAxoHostCode35, index, value, pointer, option);
}

bool AudioEffectX::askHostSupports(const char* text)
{
    // The capability text goes in the pointer argument; any nonzero answer counts as supported.
    return callHost(kAxoHostSupports, 0, 0, const_cast<char*>(text)) != 0;
}

intptr_t AudioEffectX::callHostOpcode38() { return callHost(kAxoHostCode38); }
// The integer answer is reinterpreted as a text pointer, so an answer of 0 gives null.
char* AudioEffectX::getHostFolder() { return reinterpret_cast<char*>(callHost(kAxoHostGetFolder)); }
bool AudioEffectX::callHostOpcode42() { return callHost(kAxoHostCode42) != 0; }

bool AudioEffectX::resizeEditorWindow(int32_t width, int32_t height)
{
    // The width goes in the index argument and the height in value, matching host code 15.
    return callHost(kAxoHostResizeWindow, width, height) != 0;
}

bool AudioEffectX::callHostOpcode45(const char* text) { return sendText(kAxoHostCode45, text); }

// Host codes 46 and 48 share sendText's null check with 45, so a null text never reaches the host.
bool AudioEffectX::callHostOpcode46(const char* text) { return sendText(kAxoHostCode46, text); }

bool AudioEffectX::callHostOpcode48(const char* text) { return sendText(kAxoHostCode48, text); }

bool AudioEffectX::sendText(int32_t code, const char* text)
{
    if (text == nullptr)
        return false;
    return callHost(code, 0, 0, const_cast<char*>(text)) != 0;
}

bool AudioEffectX::callHostOpcode26(void* pointer, intptr_t value, uint8_t indexByte)
{
    // The byte is widened into the index argument, so only indexes 0 to 255 can be sent.
    return callHost(kAxoHostCode26, indexByte, value, pointer) != 0;
}

bool AudioEffectX::callHostOpcode27(void* pointer, intptr_t value)
{
    return callHost(kAxoHostCode27, 0, value, pointer) != 0;
}

bool AudioEffectX::callHostOpcode25(void* pointer, intptr_t value, int32_t index)
{
    // The wrapper's argument order (pointer, value, index) is rearranged into callHost's order
    // (index, value, pointer).
    return callHost(kAxoHostCode25, index, value, pointer) != 0;
}

bool AudioEffectX::callHostOpcode28() { return callHost(kAxoHostCode28) != 0; }
bool AudioEffectX::callHostOpcode29() { return callHost(kAxoHostCode29) != 0; }
intptr_t AudioEffectX::requestMidiInput(intptr_t value) { return callHost(kAxoHostRequestMidiInput, 0, value); }
intptr_t AudioEffectX::callHostOpcode10(intptr_t value) { return callHost(kAxoHostCode10, 0, value); }
intptr_t AudioEffectX::callHostOpcode11() { return callHost(kAxoHostCode11); }
intptr_t AudioEffectX::callHostOpcode12() { return callHost(kAxoHostCode12); }
intptr_t AudioEffectX::callHostOpcode20() { return callHost(kAxoHostCode20); }
intptr_t AudioEffectX::callHostOpcode21() { return callHost(kAxoHostCode21); }
intptr_t AudioEffectX::callHostOpcode22() { return callHost(kAxoHostCode22); }
// Only the option argument carries data, and the host's answer is discarded.
void AudioEffectX::callHostOpcode30(float option) { callHost(kAxoHostCode30, 0, 0, nullptr, option); }
intptr_t AudioEffectX::callHostOpcode49() { return callHost(kAxoHostCode49); }
intptr_t AudioEffectX::callHostOpcode31() { return callHost(kAxoHostCode31); }
intptr_t AudioEffectX::callHostOpcode39(void* pointer) { return callHost(kAxoHostCode39, 0, 0, pointer); }
bool AudioEffectX::callHostOpcode40(void* pointer) { return callHost(kAxoHostCode40, 0, 0, pointer) != 0; }

// ===========================================================================
// Pin layouts
// ===========================================================================
bool AudioEffectX::allocatePinLayout(PinLayout** slot, int32_t count)
{
    if (slot == nullptr)
        return false;
    // Any existing layout is freed first, so reallocating never leaks, and the slot is null if a
    // later step fails.
    freePinLayout(slot);
    // A negative count is refused after the free, so the slot is left null rather than holding the
    // old layout.
    if (count < 0)
        return false;
    // For count 2 the block is 8 + 112 × 2 = 232 bytes; count 0 gives an 8-byte block holding only
    // kind and count.
    const size_t bytes = kPinLayoutHeaderSize + sizeof(PinLayoutEntry) * static_cast<size_t>(count);
    // calloc zero-fills the block, so kind and every entry start at 0.
    void* const block = std::calloc(1, bytes);
    if (block == nullptr)
        return false;
    PinLayout* const layout = static_cast<PinLayout*>(block);
    // Only count is set here; kind stays 0 until a caller such as copyPinLayout sets it.
    layout->count = count;
    *slot = layout;
    return true;
}

bool AudioEffectX::freePinLayout(PinLayout** slot)
{
    if (slot == nullptr)
        return false;
    // free on null does nothing, so an empty slot frees without error. Resetting the slot keeps a
    // later free or allocate from releasing the same block twice.
    std::free(*slot);
    *slot = nullptr;
    return true;
}

bool AudioEffectX::copyPinLayoutEntry(PinLayoutEntry* destination, const PinLayoutEntry* source)
{
    if (destination == nullptr || source == nullptr)
        return false;
    // memmove: an entry may be copied onto itself.
    std::memmove(destination->values, source->values, sizeof(destination->values));
    // The source name need not be terminated; at most 63 characters are kept.
    axoCopyText(destination->name, source->name, kPinLayoutNameCharacters);
    // The scalar value and the extra bytes are copied last; memmove covers self-copy for extra as
    // well.
    destination->value = source->value;
    std::memmove(destination->extra, source->extra, sizeof(destination->extra));
    return true;
}

bool AudioEffectX::copyPinLayout(PinLayout** slot, const PinLayout* source)
{
    if (source == nullptr || slot == nullptr)
        return false;
    // The source may be the slot's own layout; freeing it first would lose it.
    if (source == *slot)
        return true;
    // allocatePinLayout frees again, which is harmless because the slot is already null. If
    // allocation fails, the slot stays null and the old layout is gone.
    if (!freePinLayout(slot) || !allocatePinLayout(slot, source->count))
        return false;
    PinLayout* const destination = *slot;
    // kind is copied explicitly because allocation leaves it 0.
    destination->kind = source->kind;
    for (int32_t i = 0; i < source->count; ++i) {
        // The default copyPinLayoutEntry fails only on null arguments, and entries + i is never
        // null, so every entry is copied. An override that fails leaves a partly copied layout in
        // the slot and answers false.
        if (!copyPinLayoutEntry(destination->entries + i, source->entries + i))
            return false;
    }
    return true;
}
