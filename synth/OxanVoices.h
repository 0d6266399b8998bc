// Quillmark::OxanVoices: the voice manager grown into a sixteen-part patch
// bank. 128 programs, one per MIDI channel, per-channel output pairs and
// envelope templates, the editor channel with clipboard and compare program,
// the MIDI controller map and program changes, and the bank chunk pieces.
#pragma once

#include <cstdint>

#include "synth/OxanProgram.h"
#include "synth/voicer/Voicer.h"

namespace Quillmark {

class Oxan;
class OxanADSR;
class OxanVoice;
class NoteMemory;
class VoiceLanes;
class VoiceLimitList;

// Bank chunk layout (little-endian).
constexpr int32_t kBankHeaderSize = 16;
constexpr int32_t kChannelBlockSize = 144;
constexpr int32_t kProgramRecordSize = 512;
constexpr int32_t kTextBlockSize = 132;
constexpr int32_t kBankChunkSize =
    kBankHeaderSize + kChannelBlockSize + kProgramCount * kProgramRecordSize + kTextBlockSize;  // 65828
constexpr int32_t kDefaultVoiceLimit = 32;
constexpr int32_t kMaxVoiceLimit = 64;

class NoteNodePool;
class VoiceNodePool;

// What the bank chunk keeps only in steps: a bank handed over in place of
// edits carries it exactly, so that it plays as the edits would.
struct OxanChannelSetup
{
    double volume[kChannelCount];
    double pan[kChannelCount];
    float outputPairValue[kChannelCount];
    float polyphonyValue;
};

// The templates and pools a patch bank works with (the effect's own, unless given).
struct OxanBankParts
{
    OxanADSR* const* filterTemplates;   // 16
    OxanADSR* const* ampTemplates;      // 16
    NoteNodePool* notePool;
    VoiceNodePool* voicePool;
};

class OxanVoices : public Voicer
{
public:
    OxanVoices(Oxan* effect, int32_t voiceCount);
    OxanVoices(Oxan* effect, int32_t voiceCount, const OxanBankParts& parts);
    ~OxanVoices() override;

    void onChannelVolume(int32_t channel, int32_t value) override;
    void onChannelPan(int32_t channel, int32_t value) override;
    void onProgramChange(int32_t channel, int32_t program) override;
    // Replaces the base handling with the controller-to-parameter map.
    void onController(int32_t channel, int32_t controller, int32_t value) override;
    // Renders the voices; those that waited to render side by side add in at the end.
    void renderVoices(float** inputs, float** outputs, int32_t frames) override;
    virtual void resetChannelLists();

    // parameter 0..45 of a channel; anything else answers 0.
    float getParameter(int32_t channel, int32_t parameter);
    // parameter 0..36 of the program the channel plays; the value is clamped to 0..1.
    void setParameter(int32_t channel, int32_t parameter, float value);
    // The same for a program by its number, whichever channels play it.
    void setProgramParameter(int32_t program, int32_t parameter, float value);
    float getProgramParameter(int32_t program, int32_t parameter) const;
    // A channel's volume or pan (0..1) exactly; sounding voices follow.
    double channelLevel(bool pan, int32_t channel) const;
    void setChannelLevel(bool pan, int32_t channel, double value);
    float getEditorParameter(int32_t index);
    void setEditorParameter(int32_t index, float value);
    void reloadEditorChannel(bool keepVoices);
    void setSampleRate(int32_t blockSize, double sampleRate);
    // After setSampleRate with another rate (factor: new / old): the
    // sounding voices play on at the new rate.
    void retuneVoices(double factor);
    void getProgramName(int32_t program, char* text);         // 64-byte text
    void setProgramName(int32_t program, const char* text);   // cut to 63 characters
    // The wavetable for a wave index 0..5 at a frequency (oscillator 3 has its own falling saw).
    const float* selectWavetable(int32_t waveform, bool oscillator3, double frequency);

    // Bank chunk pieces: each answers the bytes it wrote or consumed.
    int32_t writeChannelBlock(uint8_t* block);
    int32_t readChannelBlock(const uint8_t* block);
    int32_t writeProgramRecord(uint8_t* record, int32_t program);     // -1: the editor channel's
    // reloadEditorChannel: when the editor channel plays the program, reload it (stopping its voices).
    int32_t readProgramRecord(const uint8_t* record, int32_t program, bool reloadEditorChannel = true);
    int32_t writeTextBlock(uint8_t* block);
    int32_t readTextBlock(const uint8_t* block);
    void reloadAllChannels(bool keepVoices = false);
    // A whole bank that passed isValidBank; the text block (the host program
    // name) only when withText; keepVoices: the sounding voices play on, tied
    // to their channels as before. writeBank answers the bytes written.
    void readBank(const uint8_t* block, bool withText, bool keepVoices = false);
    int32_t writeBank(uint8_t* block, int32_t hostProgramCount);
    // What the chunk keeps only in steps, exactly. Read after readBank, it
    // takes the place of the steps; sounding voices follow volume and pan
    // as they follow the editor's.
    void writeChannelSetup(OxanChannelSetup& setup) const;
    void readChannelSetup(const OxanChannelSetup& setup);
    // Checks a whole block before anything is read: sizes, magics, ranges, finite floats.
    // The readers above assume a block that passed; they cut names to 63 characters.
    static bool isValidBank(const uint8_t* block, int32_t size);
    // Sets the program a channel plays in a bank block (one with a channel block).
    static void writeChannelProgram(uint8_t* block, int32_t channel, int32_t program);
    static bool isValidProgramRecord(const uint8_t* record);

    OxanProgram* getChannelProgramRecord(int32_t channel) { return programs[channelPrograms[channel]]; }
    OxanProgram* getProgramRecord(int32_t program) { return programs[program]; }
    OxanADSR* filterTemplate(int32_t channel) { return filterTemplates[channel]; }
    OxanADSR* ampTemplate(int32_t channel) { return ampTemplates[channel]; }
    NoteMemory* noteMemory(int32_t channel) { return noteMemories[channel]; }
    VoiceLimitList* limitList(int32_t channel) { return limitLists[channel]; }
    int32_t getEditorChannel() const { return editorChannel; }
    int32_t getVoiceLimit() const { return polyphonyLimit; }
    double getTableScale() const { return tableScale; }
    double getAngularScale() const { return angularScale; }

    Oxan* owner;                // the effect
    double tableScale;          // 4096 / sample rate, rounded to single precision
    double angularScale;        // 1.570796327 / sample rate (twice that before the first rate)
    float polyphonyValue;       // 0..1
    float outputPairValues[kChannelCount];
    OxanProgram clipboardProgram;
    OxanProgram compareProgram;
    OxanProgram* programs[kProgramCount];       // owned
    OxanADSR* filterTemplates[kChannelCount];   // the effect's
    OxanADSR* ampTemplates[kChannelCount];      // the effect's
    int32_t channelPrograms[kChannelCount];     // kept in step with Voicer::channelProgram
    NoteMemory* noteMemories[kChannelCount];    // owned
    VoiceLimitList* limitLists[kChannelCount];  // owned
    int32_t editorChannel;
    // The engine's bank asks the effect whether each change it takes from
    // MIDI stands (see Oxan::playMidiParameter).
    bool reportsMidi;
    VoiceLanes* voiceLanes;     // owned: renders the block's voices side by side

private:
    // Every sounding voice that plays this program.
    template <typename Action>
    void forEachVoiceOf(const OxanProgram* program, Action action);
    // Sets the program of a channel in both channel-program arrays.
    void assignChannelProgram(int32_t channel, int32_t program);
    // Envelope templates, release, mono and spread of a channel from its program.
    void applyTemplates(int32_t channel, const OxanProgram& program);
    void applyRelease(int32_t channel, const OxanProgram& program);
    // Empties a channel's voice-limit list; every sounding voice forgets its entry.
    void clearChannelLimitList(int32_t channel);
    void applyMono(int32_t channel, bool wasMono, bool mono);
};

// A 0..1 value as a number 0..127 (program, volume, pan): 127 for 1.0, else
// rounded up unless within 0.00001 of the number below.
int32_t quantise127(float value);

}  // namespace Quillmark
