// The host-facing side of an instrument: the effect record, the host callback,
// every request and host code, and the small records that cross the boundary.
// Plain C++ (no classes needed): a host includes only this header.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Four-character codes: first letter in the most significant byte.
// ---------------------------------------------------------------------------
constexpr int32_t axoFourCC(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kAxoMagic = axoFourCC('A', 'x', 'o', 'P');            // AxoEffectRecord::magic
constexpr int32_t kAxoDefaultUniqueId = axoFourCC('N', 'o', 'E', 'f');  // until the instrument sets its own
constexpr int32_t kAxoIdentifyAnswer = axoFourCC('N', 'v', 'E', 'f');   // answer to kAxoRequestIdentify
constexpr int32_t kAxoInterfaceVersion = 2400;                          // answer to kAxoRequestGetInterfaceVersion

struct AxoEffectRecord;

// ---------------------------------------------------------------------------
// Host callback and the six entry functions of the record.
// ---------------------------------------------------------------------------
// (record or null, host code, index, value, pointer, option) -> answer.
// Only AXOPluginMain passes a null record.
typedef intptr_t (*AxoCallback)(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value,
                                void* pointer, float option);

typedef intptr_t (*AxoRequestEntry)(AxoEffectRecord* record, int32_t code, int32_t index, intptr_t value,
                                    void* pointer, float option);
typedef void (*AxoProcessEntry)(AxoEffectRecord* record, float** inputs, float** outputs, int32_t frames);
typedef void (*AxoProcessDoubleEntry)(AxoEffectRecord* record, double** inputs, double** outputs,
                                      int32_t frames);
typedef void (*AxoSetParameterEntry)(AxoEffectRecord* record, int32_t index, float value);
typedef float (*AxoGetParameterEntry)(AxoEffectRecord* record, int32_t index);

// ---------------------------------------------------------------------------
// The effect record: 192 bytes, handed to the host and embedded in the effect
// object, so the object must never move.
// ---------------------------------------------------------------------------
struct AxoEffectRecord
{
    int32_t magic;                                  // kAxoMagic
    int32_t reserved4;
    AxoRequestEntry requestEntry;                   // requests (dispatcher)
    AxoProcessEntry processAccumulatingEntry;       // adds into the outputs
    AxoSetParameterEntry setParameterEntry;
    AxoGetParameterEntry getParameterEntry;
    int32_t programCount;
    int32_t parameterCount;
    int32_t inputCount;
    int32_t outputCount;                            // also how many output buffers the engine clears
    int32_t flags;                                  // kAxoFlag... bits
    int32_t reserved60;
    intptr_t reserved64;
    intptr_t reserved72;
    int32_t recordField80;
    int32_t recordField84;
    int32_t recordField88;
    float recordFactor;                             // 1.0
    void* effectObject;                             // the AudioEffect that embeds this record
    intptr_t reserved104;
    int32_t uniqueId;                               // four-character code of the instrument
    int32_t version;
    AxoProcessEntry processEntry;                   // replaces the outputs (32-bit float)
    AxoProcessDoubleEntry processDoubleEntry;       // 64-bit float
    uint8_t reserved136[56];
};

static_assert(sizeof(void*) == 8, "the record layout assumes 8-byte pointers");
static_assert(sizeof(AxoEffectRecord) == 192, "AxoEffectRecord must be 192 bytes");
static_assert(offsetof(AxoEffectRecord, magic) == 0, "magic");
static_assert(offsetof(AxoEffectRecord, requestEntry) == 8, "requestEntry");
static_assert(offsetof(AxoEffectRecord, processAccumulatingEntry) == 16, "processAccumulatingEntry");
static_assert(offsetof(AxoEffectRecord, setParameterEntry) == 24, "setParameterEntry");
static_assert(offsetof(AxoEffectRecord, getParameterEntry) == 32, "getParameterEntry");
static_assert(offsetof(AxoEffectRecord, programCount) == 40, "programCount");
static_assert(offsetof(AxoEffectRecord, parameterCount) == 44, "parameterCount");
static_assert(offsetof(AxoEffectRecord, inputCount) == 48, "inputCount");
static_assert(offsetof(AxoEffectRecord, outputCount) == 52, "outputCount");
static_assert(offsetof(AxoEffectRecord, flags) == 56, "flags");
static_assert(offsetof(AxoEffectRecord, reserved64) == 64, "reserved64");
static_assert(offsetof(AxoEffectRecord, reserved72) == 72, "reserved72");
static_assert(offsetof(AxoEffectRecord, recordField80) == 80, "recordField80");
static_assert(offsetof(AxoEffectRecord, recordField84) == 84, "recordField84");
static_assert(offsetof(AxoEffectRecord, recordField88) == 88, "recordField88");
static_assert(offsetof(AxoEffectRecord, recordFactor) == 92, "recordFactor");
static_assert(offsetof(AxoEffectRecord, effectObject) == 96, "effectObject");
static_assert(offsetof(AxoEffectRecord, reserved104) == 104, "reserved104");
static_assert(offsetof(AxoEffectRecord, uniqueId) == 112, "uniqueId");
static_assert(offsetof(AxoEffectRecord, version) == 116, "version");
static_assert(offsetof(AxoEffectRecord, processEntry) == 120, "processEntry");
static_assert(offsetof(AxoEffectRecord, processDoubleEntry) == 128, "processDoubleEntry");
static_assert(offsetof(AxoEffectRecord, reserved136) == 136, "reserved136");

// Bits of AxoEffectRecord::flags.
enum AxoEffectFlags : int32_t
{
    kAxoFlagHasEditor = 0x1,
    kAxoFlag2 = 0x2,
    kAxoFlag4 = 0x4,
    kAxoFlag8 = 0x8,
    kAxoFlagBlockProcess = 0x10,    // processEntry (replacing) is supported
    kAxoFlagStateData = 0x20,       // state travels as one block through requests 23 and 24
    kAxoFlagInstrument = 0x100,
    kAxoFlag200 = 0x200,
    kAxoFlag400 = 0x400,
    kAxoFlag800 = 0x800,
    kAxoFlagDoubleProcess = 0x1000, // processDoubleEntry is supported
};

// Category answered to kAxoRequestGetCategory.
enum AxoCategory : int32_t
{
    kAxoCategoryUnknown = 0,
    kAxoCategoryInstrument = 2,
};

// ---------------------------------------------------------------------------
// Requests: the codes the host passes to requestEntry.
// Codes without a name here (28, 30-32, 36, 37, 43, 46, 53-55, 57) answer 0.
// ---------------------------------------------------------------------------
enum AxoRequest : int32_t
{
    kAxoRequestOpen = 0,
    kAxoRequestClose = 1,                   // also deletes the effect; answers 1
    kAxoRequestSetProgram = 2,              // value = program
    kAxoRequestGetProgram = 3,
    kAxoRequestSetProgramName = 4,          // pointer = text
    kAxoRequestGetProgramName = 5,          // pointer = text (64 bytes)
    kAxoRequestGetParameterUnit = 6,        // index, pointer = text (9 bytes)
    kAxoRequestGetParameterValueText = 7,   // index, pointer = text (9 bytes)
    kAxoRequestGetParameterName = 8,        // index, pointer = text (9 bytes)
    kAxoRequest9 = 9,
    kAxoRequestSetSampleRate = 10,          // option = rate
    kAxoRequestSetBlockSize = 11,           // value = frames
    kAxoRequestSetActive = 12,              // value 0 deactivates, else activates
    kAxoRequestEditorGetRect = 13,          // pointer = AxoEditorRect**
    kAxoRequestEditorOpen = 14,             // pointer = the host's parent view
    kAxoRequestEditorClose = 15,
    kAxoRequest16 = 16,
    kAxoRequest17 = 17,
    kAxoRequest18 = 18,
    kAxoRequestEditorIdle = 19,
    kAxoRequest20 = 20,
    kAxoRequest21 = 21,
    kAxoRequestIdentify = 22,               // answers kAxoIdentifyAnswer
    kAxoRequestGetStateData = 23,           // pointer = void**, index != 0: one program only
    kAxoRequestSetStateData = 24,           // pointer = data, value = size, index != 0: one program

    kAxoRequestProcessEvents = 25,          // pointer = AxoEventList*
    kAxoRequest26 = 26,
    kAxoRequestSetParameterFromText = 27,   // index, pointer = text
    kAxoRequestGetProgramNameAt = 29,       // index = program, value = category, pointer = text (64 bytes)
    kAxoRequestDescribeInput = 33,          // index, pointer = AxoPinProperties*
    kAxoRequestDescribeOutput = 34,         // index, pointer = AxoPinProperties*
    kAxoRequestGetCategory = 35,
    kAxoRequest38 = 38,
    kAxoRequest39 = 39,
    kAxoRequest40 = 40,
    kAxoRequest41 = 41,
    kAxoRequest42 = 42,
    kAxoRequest44 = 44,
    kAxoRequestGetPluginName = 45,          // pointer = text (64 bytes)
    kAxoRequestGetMakerName = 47,           // pointer = text (64 bytes)
    kAxoRequestGetProductTitle = 48,        // pointer = text (64 bytes)
    kAxoRequestGetVersionNumber = 49,
    kAxoRequestVendor = 50,                 // index, value, pointer, option passed on unchanged
    kAxoRequestQueryCapability = 51,        // pointer = text; answers 1 yes, -1 no, 0 no opinion
    kAxoRequest52 = 52,
    kAxoRequest56 = 56,
    kAxoRequestGetInterfaceVersion = 58,
    kAxoRequestEditorKeyDown = 59,          // index = character, value = virtual key, option = modifiers
    kAxoRequestEditorKeyUp = 60,            // as kAxoRequestEditorKeyDown
    kAxoRequestEditorSetKnobDragStyle = 61, // value = style
    kAxoRequest62 = 62,
    kAxoRequest63 = 63,
    kAxoRequest64 = 64,
    kAxoRequestHasChannelProgramChanged = 65, // index = channel
    kAxoRequest66 = 66,
    kAxoRequest67 = 67,
    kAxoRequest68 = 68,
    kAxoRequest69 = 69,
    kAxoRequest70 = 70,
    kAxoRequest71 = 71,
    kAxoRequest72 = 72,
    kAxoRequest73 = 73,
    kAxoRequest74 = 74,
    kAxoRequest75 = 75,
    kAxoRequest76 = 76,
    kAxoRequest77 = 77,
    kAxoRequest78 = 78,
    kAxoRequest79 = 79,
    kAxoRequestLast = 79,
};

// Sizes of the caller buffers of the text requests (terminator included).
constexpr int kAxoParameterTextSize = 9;    // requests 6, 7 and 8: 8 characters
constexpr int kAxoNameTextSize = 64;        // program, plug-in, maker and product names: 63 characters

// ---------------------------------------------------------------------------
// Host codes: what the effect passes to the AxoCallback.
// ---------------------------------------------------------------------------
enum AxoHostCode : int32_t
{
    kAxoHostAutomate = 0,           // index = parameter, option = new value
    kAxoHostVersion = 1,            // answers the interface version (0 refuses the instrument)
    kAxoHostCode2 = 2,
    kAxoHostIdle = 3,
    kAxoHostCode4 = 4,              // index, value 0 or 1
    kAxoHostRequestMidiInput = 6,   // value
    kAxoHostCode7 = 7,
    kAxoHostCode10 = 10,
    kAxoHostCode11 = 11,
    kAxoHostCode12 = 12,
    kAxoHostCode13 = 13,
    kAxoHostCode14 = 14,
    kAxoHostResizeWindow = 15,      // index = width, value = height
    kAxoHostGetSampleRate = 16,
    kAxoHostGetBlockSize = 17,
    kAxoHostCode18 = 18,
    kAxoHostCode19 = 19,
    kAxoHostCode20 = 20,
    kAxoHostCode21 = 21,
    kAxoHostCode22 = 22,
    kAxoHostCode23 = 23,
    kAxoHostCode24 = 24,
    kAxoHostCode25 = 25,
    kAxoHostCode26 = 26,
    kAxoHostCode27 = 27,
    kAxoHostCode28 = 28,
    kAxoHostCode29 = 29,
    kAxoHostCode30 = 30,
    kAxoHostCode31 = 31,
    kAxoHostCode32 = 32,
    kAxoHostCode33 = 33,
    kAxoHostCode34 = 34,
    kAxoHostCode35 = 35,
    kAxoHostSupports = 37,          // pointer = capability text
    kAxoHostCode38 = 38,
    kAxoHostCode39 = 39,
    kAxoHostCode40 = 40,
    kAxoHostGetFolder = 41,         // answers a pointer to a folder path text
    kAxoHostCode42 = 42,
    kAxoHostBeginEdit = 43,         // index = parameter
    kAxoHostEndEdit = 44,           // index = parameter
    kAxoHostCode45 = 45,
    kAxoHostCode46 = 46,
    kAxoHostCode48 = 48,
    kAxoHostCode49 = 49,
};

// ---------------------------------------------------------------------------
// Events passed with kAxoRequestProcessEvents.
// ---------------------------------------------------------------------------
enum AxoEventType : int32_t
{
    kAxoEventMidi = 1,  // the only type the instruments handle; others are skipped
};

// Common head of every event: 32 bytes.
struct AxoEvent
{
    int32_t type;           // AxoEventType
    int32_t byteSize;       // not read
    int32_t deltaFrames;    // sample offset inside the next processed block
    int32_t reserved12;
    uint8_t data[16];
};

struct AxoMidiEvent
{
    int32_t type;           // kAxoEventMidi
    int32_t byteSize;       // not read
    int32_t deltaFrames;    // sample offset inside the next processed block
    int32_t reserved12;
    int32_t reserved16;
    int32_t reserved20;
    uint8_t midiData[4];    // status, data 1, data 2, unused
    int8_t detune;          // cents, read for note-on only
    uint8_t reserved29[3];
};

static_assert(sizeof(AxoEvent) == 32, "AxoEvent");
static_assert(sizeof(AxoMidiEvent) == 32, "AxoMidiEvent");
static_assert(offsetof(AxoMidiEvent, deltaFrames) == 8, "AxoMidiEvent::deltaFrames");
static_assert(offsetof(AxoMidiEvent, midiData) == 24, "AxoMidiEvent::midiData");
static_assert(offsetof(AxoMidiEvent, detune) == 28, "AxoMidiEvent::detune");

// The host allocates room for as many event pointers as it passes; read them
// with axoEventAt, which does not stop at the two declared slots.
struct AxoEventList
{
    int32_t count;          // 0 or less: no events
    int32_t reserved4;
    intptr_t reserved8;
    AxoEvent* events[2];
};

static_assert(offsetof(AxoEventList, events) == 16, "AxoEventList::events");

// A list with room for N events, laid out as AxoEventList (for hosts and tests).
template <int N>
struct AxoFixedEventList
{
    int32_t count = 0;
    int32_t reserved4 = 0;
    intptr_t reserved8 = 0;
    AxoEvent* events[N > 0 ? N : 1] = {};

    AxoEventList* list() { return reinterpret_cast<AxoEventList*>(this); }
};

inline int32_t axoEventCount(const AxoEventList* list)
{
    if (list == nullptr || list->count <= 0)
        return 0;
    return list->count;
}

inline AxoEvent* axoEventAt(const AxoEventList* list, int32_t index)
{
    AxoEvent* const* const slots = list->events;
    return slots[index];
}

// Calls `take(AxoMidiEvent&)` for each MIDI event of the list, in order;
// other event types and empty slots are skipped.
template <typename Take>
inline void forEachAxoMidiEvent(const AxoEventList* list, Take&& take)
{
    const int32_t listed = axoEventCount(list);
    for (int32_t i = 0; i < listed; ++i) {
        AxoEvent* const event = axoEventAt(list, i);
        if (event != nullptr && event->type == kAxoEventMidi)
            take(*reinterpret_cast<AxoMidiEvent*>(event));
    }
}

// ---------------------------------------------------------------------------
// Pin properties (requests 33 and 34); the host owns the record.
// ---------------------------------------------------------------------------
constexpr int kAxoPinLabelSize = 64;
constexpr int32_t kAxoPinFlagsInstrumentOutput = 3;  // what both instruments give each output

struct AxoPinProperties
{
    char label[kAxoPinLabelSize];   // terminated text
    int32_t flags;
    uint8_t reserved68[60];
};

static_assert(offsetof(AxoPinProperties, flags) == 64, "AxoPinProperties::flags");

// Pin layout: a header and count entries of 112 bytes.
struct PinLayoutEntry
{
    float values[4];
    char name[64];
    int32_t value;
    uint8_t extra[28];
};

struct PinLayout
{
    int32_t kind;
    int32_t count;
    PinLayoutEntry entries[1];  // count entries follow the header
};

static_assert(sizeof(PinLayoutEntry) == 112, "PinLayoutEntry");
static_assert(offsetof(PinLayoutEntry, name) == 16, "PinLayoutEntry::name");
static_assert(offsetof(PinLayoutEntry, value) == 80, "PinLayoutEntry::value");
static_assert(offsetof(PinLayoutEntry, extra) == 84, "PinLayoutEntry::extra");
static_assert(offsetof(PinLayout, entries) == 8, "PinLayout::entries");
constexpr size_t kPinLayoutHeaderSize = 8;

// ---------------------------------------------------------------------------
// Editor records.
// ---------------------------------------------------------------------------
// Editors keep top and left 0, the height in bottom and the width in right.
struct AxoEditorRect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

static_assert(sizeof(AxoEditorRect) == 8, "AxoEditorRect");

struct AxoKeyCode
{
    int32_t character;      // one UTF-16 unit, or 0 when a virtual key is set
    uint8_t virtualKey;     // AxoVirtualKey, 0 for none
    uint8_t modifiers;      // AxoKeyModifier bits
    uint8_t reserved6[2];
};

static_assert(sizeof(AxoKeyCode) == 8, "AxoKeyCode");
static_assert(offsetof(AxoKeyCode, virtualKey) == 4, "AxoKeyCode::virtualKey");
static_assert(offsetof(AxoKeyCode, modifiers) == 5, "AxoKeyCode::modifiers");

enum AxoVirtualKey : uint8_t
{
    kAxoKeyNone = 0,
    kAxoKeyBackspace = 1,
    kAxoKeyTab = 2,
    kAxoKeyClear = 3,
    kAxoKeyReturn = 4,
    kAxoKeyPause = 5,
    kAxoKeyEscape = 6,
    kAxoKeySpace = 7,
    kAxoKeyNext = 8,
    kAxoKeyEnd = 9,
    kAxoKeyHome = 10,
    kAxoKeyLeft = 11,
    kAxoKeyUp = 12,
    kAxoKeyRight = 13,
    kAxoKeyDown = 14,
    kAxoKeyPageUp = 15,
    kAxoKeyPageDown = 16,
    kAxoKeySelect = 17,
    kAxoKeyPrint = 18,
    kAxoKeyEnter = 19,      // keypad enter
    kAxoKeyInsert = 21,
    kAxoKeyDelete = 22,
    kAxoKeyHelp = 23,
    kAxoKeyNumpad0 = 24,    // keypad 0 to 9: 24 to 33
    kAxoKeyNumpad9 = 33,
    kAxoKeyMultiply = 34,
    kAxoKeyAdd = 35,
    kAxoKeySubtract = 37,
    kAxoKeyDecimal = 38,
    kAxoKeyDivide = 39,
    kAxoKeyF1 = 40,         // F1 to F12: 40 to 51
    kAxoKeyF12 = 51,
};

// Bits 4 and 8 carry control and command; each platform layer fixes which.
enum AxoKeyModifier : uint8_t
{
    kAxoModifierShift = 1,
    kAxoModifierOption = 2,
    kAxoModifier4 = 4,
    kAxoModifier8 = 8,
};

// ---------------------------------------------------------------------------
// The bundle's entry point and what each instrument provides to it.
// ---------------------------------------------------------------------------
class AudioEffect;

// Defined by each instrument: creates its effect object (or null).
AudioEffect* createPluginEffect(AxoCallback callback);

extern "C" AxoEffectRecord* AXOPluginMain(AxoCallback callback);
typedef AxoEffectRecord* (*AxoPluginMainFunction)(AxoCallback callback);

// The host looks this name up in the bundle binary.
#define AXO_PLUGIN_MAIN_NAME "AXOPluginMain"
