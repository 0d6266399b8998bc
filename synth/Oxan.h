// Quillmark::Oxan: the sixteen-part synthesizer as the host sees it. Maps the
// host's requests onto the engine (patch bank, voices, envelope templates,
// pools), keeps the whole bank as one state block, loads the factory bank at
// creation, and keeps the plain flags the editor reads on its idle calls.
#pragma once

#include <cstdint>

#include "plugin-interface/AudioEffectX.h"
#include "synth/OxanProgram.h"
#include "synth/TimedEventQueue.h"

namespace Quillmark {

class OxanADSR;
class OxanVoices;
class NoteNodePool;
class VoiceNodePool;

constexpr int32_t kOxanUniqueId = axoFourCC('O', 'x', 'a', 'n');
constexpr int32_t kOxanOutputCount = 8;
constexpr int32_t kOxanVoiceCount = 128;
constexpr int32_t kOxanVersionNumber = 33554432;  // 2 in the top byte
constexpr int32_t kOxanBankBufferSize = 65844;
constexpr int32_t kFactoryBankIdentifier = 129;

class Oxan : public AudioEffectX
{
public:
    // callback may be null: the engine is built anyway, the record keeps its defaults.
    explicit Oxan(AxoCallback callback);
    ~Oxan() override;

    void deactivate() override;
    void activate() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    // Renders in pieces no longer than the announced block size, cut at the
    // offset of every event received for the block.
    void processBlock(float** inputs, float** outputs, int32_t frames) override;
    void setParameter(int32_t index, float value) override;     // host index 0..591
    float getParameter(int32_t index) override;
    // Editor automation: index 0..46 of the editor channel.
    void setParameterAndNotify(int32_t index, float value) override;
    void setCurrentProgram(int32_t program) override;
    void setCurrentProgramName(char* text) override;
    void getCurrentProgramName(char* text) override;
    void getParameterUnit(int32_t index, char* text) override;
    void getParameterValueText(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getStateData(void** data, bool oneProgram) override;
    // A block that fails validation answers 0 and changes nothing.
    int32_t setStateData(void* data, int32_t size, bool oneProgram) override;
    bool getProgramNameAt(int32_t category, int32_t index, char* text) override;
    bool describeOutput(int32_t index, AxoPinProperties* properties) override;
    // MIDI events are kept for the next processBlock (see TimedEventQueue).
    int32_t receiveEvents(AxoEventList* events) override;
    bool getPluginName(char* text) override;
    bool getMakerName(char* text) override;
    bool getProductTitle(char* text) override;
    int32_t getVersionNumber() override;
    int32_t queryCapability(const char* text) override;
    int32_t onRequest62(int32_t index, void* pointer) override;
    int32_t onRequest63(int32_t index, void* pointer) override;
    int32_t onRequest64(int32_t index, void* pointer) override;
    bool hasChannelProgramChanged(int32_t channel) override;     // request 65
    virtual int32_t reservedQuery153() { return 0; }

    // Services of the editor (index 0..46 of the editor channel).
    float getEditorParameter(int32_t index);
    void setEditorParameter(int32_t index, float value);
    void renameProgram(int32_t program, const char* text);      // cut to 63 characters

    OxanVoices* getPatchBank() { return patchBank; }
    OxanADSR* getFilterTemplate(int32_t channel) { return filterTemplates[channel]; }
    OxanADSR* getAmpTemplate(int32_t channel) { return ampTemplates[channel]; }
    NoteNodePool* getNoteNodePool() { return noteNodePool; }
    VoiceNodePool* getVoiceNodePool() { return voiceNodePool; }
    const char* getHostProgramName() const { return hostProgramName; }
    void setHostProgramName(const char* text);

    // Raised by the effect, read and cleared by the editor; no locks.
    void raiseChangedFlags();

    char hostProgramName[kProgramNameSize];
    OxanADSR* filterTemplates[kChannelCount];   // first templates, owned
    OxanADSR* ampTemplates[kChannelCount];      // second templates (level factor 2), owned
    OxanVoices* patchBank;                      // owned
    NoteNodePool* noteNodePool;                 // owned
    VoiceNodePool* voiceNodePool;               // owned
    uint8_t* bankBuffer;                        // kOxanBankBufferSize bytes, owned; first getStateData
    int32_t channelActivity[kChannelCount];     // 1 while a voice of the channel rendered this block
    int16_t cachedChannelPrograms[kChannelCount];
    uint8_t parametersChanged;
    uint8_t programNamesChanged;
    uint8_t bankChanged;

private:
    TimedEventQueue blockEvents;

    void buildEngine();
    void loadFactoryBank();
    // The block size the engine renders at most at once (the announced one, or the default).
    int32_t engineBlockSize() const;
};

// The class the bundle creates; the editor is attached in a later step.
class OxanEdit : public Oxan
{
public:
    explicit OxanEdit(AxoCallback callback);
    ~OxanEdit() override;
};

}  // namespace Quillmark
