// The MIDI-driven voice manager: a fixed pool of voices in intrusive free and
// active lists, a running-status MIDI parser for sixteen channels, voice
// allocation and stealing, pedals and controllers, and block rendering that
// starts and releases voices at the sample offsets of their events.
// Derived managers add instrument behaviour through the virtual operations.
#pragma once

#include <cstdint>

#include "synth/voicer/StealPolicy.h"
#include "synth/voicer/Voice.h"
#include "synth/voicer/VoicerConfig.h"

class AudioEffect;
struct AxoEventList;
struct AxoMidiEvent;

VOICER_NAMESPACE_BEGIN

constexpr int32_t kMidiChannelCount = 16;
constexpr int32_t kMidiKeyCount = 128;
constexpr int32_t kMidiControllerCount = 128;
constexpr int32_t kMonoStackCapacity = 16;   // at most kMonoStackLimit entries are used
constexpr int32_t kMonoStackLimit = 15;
constexpr int32_t kMaxProcessChannels = 512; // inputs and outputs the block renderer handles

// Velocity curve modes of setVelocityCurve.
enum VelocityCurve : int32_t
{
    kVelocityCurveTable = -1,   // the caller's 128-entry table
    kVelocityCurveLinear = 0,
    kVelocityCurveSquareRoot = 1,
    kVelocityCurveSquare = 2,
    kVelocityCurveFull = 3,     // every velocity plays 127
};

// Volume curve modes of setVolumeCurve.
enum VolumeCurve : int32_t
{
    kVolumeCurveLinear = 1,
    kVolumeCurveSquare = 2,
    kVolumeCurveCube = 3,
};

class Voicer
{
public:
    // voiceCount plain voices are created; derived managers pass 0 and addVoice.
    Voicer(AudioEffect* effect, int32_t voiceCount);
    virtual ~Voicer();

    virtual void setPolyphonyLimit(int32_t limit);  // 0: half the pool
    virtual int32_t getPolyphonyLimit();
    virtual void freeAllVoices();
    virtual bool takeProgramChangeFlag();           // answers and clears settingsChanged
    virtual void addVoice(Voice* voice);            // takes ownership
    virtual void receiveEvents(AxoEventList* events);
    virtual void renderVoices(float** inputs, float** outputs, int32_t frames);   // adds
    virtual void processBlock(float** inputs, float** outputs, int32_t frames);   // clears, then adds
    virtual void resetVoiceIterator();
    virtual Voice* nextActiveVoice();               // playing voices from the head; null past the last
    virtual int32_t getChannelProgram(int32_t channel);  // -1 outside 0..15
    virtual void feedMidiEvent(AxoMidiEvent* event, int32_t statusClass);
    virtual void parseMidiByte(uint8_t byte, int32_t deltaFrames);
    virtual void noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t deltaFrames);
    virtual Voice* startVoice(int32_t channel, int32_t key, int32_t velocity, int32_t deltaFrames, bool atHead);
    virtual void noteOff(int32_t channel, int32_t key, int32_t deltaFrames, bool all);
    virtual void allNotesOff();                     // every channel
    virtual void releaseChannel(int32_t channel, bool immediately);
    virtual void onPitchBend(int32_t channel, int32_t leastSignificant, int32_t mostSignificant);
    virtual void onModWheel(int32_t channel, int32_t value);
    virtual void onChannelVolume(int32_t channel, int32_t value);
    virtual void onChannelPan(int32_t channel, int32_t value);
    virtual void onProgramChange(int32_t channel, int32_t program);
    virtual void onSustainPedal(int32_t channel, int32_t value, int32_t deltaFrames);
    virtual void onSostenutoPedal(int32_t channel, int32_t value, int32_t deltaFrames);
    virtual void onSoftPedal(int32_t channel, int32_t value);
    virtual void onPortamentoSwitch(int32_t channel, int32_t value);
    virtual void onController(int32_t channel, int32_t controller, int32_t value);
    virtual void onChannelPressure(int32_t channel, int32_t value);
    virtual Voice* allocateVoice(int32_t channel, int32_t key, bool atHead);
    virtual void freeVoice(Voice* voice);
    virtual void setChannelMono(int32_t channel, bool on);
    virtual void setNoteOffVelocity(double value);

    void setChannelSpread(int32_t channel, double amount);

#if VOICER_CURVE_SETTERS_PUBLIC
public:
#else
protected:  // the synthesizer sets its curves in the constructor only
#endif
    void setVelocityCurve(int32_t channel, int32_t mode, const uint8_t* table);
    void setVolumeCurve(int32_t mode);

public:
    struct MonoEntry
    {
        uint8_t key;
        int8_t velocity;
    };

    double channelVolume[kMidiChannelCount];    // 0..1, controller 7
    double channelPan[kMidiChannelCount];       // 0..1, controller 10
    double channelPitchBend[kMidiChannelCount]; // -1..+1
    double channelModWheel[kMidiChannelCount];  // 0..1
    double channelPanSpread[kMidiChannelCount];
    double lastVolumeValue;
    double lastPanValue;
    double noteOffVelocity;     // release velocity of the note-off being handled
    double eventDetune;         // cents x 0.01 of the event being fed
    double softPedalFactor;
    Voice* freeVoices;          // head of the free list
    Voice* activeHead;          // newest
    Voice* activeTail;          // oldest
    Voice* lastStartedVoice;
    AudioEffect* effect;
    int32_t voiceCount;
    int32_t activeCount;
    int32_t statusDeltaFrames;
    int32_t iteratorPosition;
    int32_t lastProgram;
    uint32_t programChangedChannels;    // bit per channel
    int32_t polyphonyLimit;
    int32_t sampleClock;                // samples, wraps (kept with unsigned arithmetic)
    int32_t blockClock;                 // sampleClock at the start of the block being rendered
    uint32_t heldKeys[kMidiChannelCount][4];        // bit per key
    uint32_t sostenutoKeys[kMidiChannelCount][4];
    uint8_t heldVelocity[kMidiChannelCount][kMidiKeyCount];
    uint8_t controllerValues[kMidiChannelCount][kMidiControllerCount];
    int16_t channelProgram[kMidiChannelCount];
    int16_t channelAux[kMidiChannelCount];
    int16_t channelOutput[kMidiChannelCount];       // output pair
    int8_t monoStackCount[kMidiChannelCount];
    MonoEntry monoStack[kMidiChannelCount][kMonoStackCapacity];
    uint8_t monoMode[kMidiChannelCount];
    uint8_t sustainEnabled[kMidiChannelCount];
    uint8_t sustainDown[kMidiChannelCount];
    uint8_t sostenutoEnabled[kMidiChannelCount];
    uint8_t sostenutoDown[kMidiChannelCount];
    uint8_t softPedalEnabled[kMidiChannelCount];
    uint8_t softPedalDown[kMidiChannelCount];
    uint8_t portamentoOn[kMidiChannelCount];
    uint8_t keepSameKeyVoices;
    uint8_t settingsChanged;
    uint8_t multiChannel;       // 0: every message goes to channel 0
    int32_t stealPolicy;        // StealPolicy
    int16_t splitKey;
    int16_t splitLowCount;
    int32_t velocityCurve[kMidiChannelCount];
    uint8_t velocityMap[kMidiChannelCount][kMidiKeyCount];
    double controllerTable[kMidiControllerCount];   // 7-bit value to 0..1
    double volumeTable[kMidiControllerCount];       // 7-bit value to 0..1, shaped
    int32_t volumeCurve;
    int16_t parserChannel;
    int16_t runningStatus;      // 0x80..0xF0, 0 for none
    int16_t firstDataByte;
    int16_t dataByteCount;      // 0 or 1

private:
    // Frees every ended voice, the earliest end first.
    void freeEndedVoices();
    void pushFree(Voice* voice);
    void unlinkActive(Voice* voice);
    void insertActive(Voice* voice, bool atHead);
    // Asks a voice to begin its release now: true marks it released, false frees it.
    void releaseNow(Voice* voice);
    // A note-off reaching one voice: held by sustain, held back by sostenuto
    // (answers false), or delivered.
    bool applyNoteOff(Voice* voice, int32_t deltaFrames);
    // The release of one voice as a note-off would deliver it (pedals, offset).
    void deliverNoteOff(Voice* voice, int32_t deltaFrames);
    void stealOne();
    void removeFromMonoStack(int32_t channel, int32_t key, int32_t deltaFrames);
    void renderVoice(Voice* voice, float** inputs, float** outputs, int32_t frames,
                     int32_t inputCount, int32_t outputCount);
};

VOICER_NAMESPACE_END
