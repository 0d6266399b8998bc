// AudioEffectX: the extended effect both instruments derive from. Adds requests
// 25 to 79, the remaining host-code wrappers and the pin-layout helpers. It has
// no data of its own; every added operation has a default an instrument overrides.
#pragma once

#include "plugin-interface/AEffEditor.h"
#include "plugin-interface/AudioEffect.h"

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(AxoCallback callback, int32_t programCount, int32_t parameterCount)
        : AudioEffect(callback, programCount, parameterCount)
    {
    }
    ~AudioEffectX() override {}

    // Codes 25 to 79; everything else goes to AudioEffect::handleRequest unchanged.
    intptr_t handleRequest(int32_t code, int32_t index, intptr_t value, void* pointer, float option) override;
    // Asks the host for MIDI when this is an instrument or takes MIDI events.
    void activate() override;

    virtual bool onRequest26(int32_t index);
    // Takes text as the parameter's new value; false when it is not understood.
    virtual bool setParameterFromText(int32_t index, char* text);
    virtual bool onRequest56(int32_t index, void* pointer);
    virtual bool beginParameterEdit(int32_t index);             // host code 43
    virtual bool endParameterEdit(int32_t index);               // host code 44
    // text holds 64 bytes: at most 63 characters + terminator.
    virtual bool getProgramNameAt(int32_t category, int32_t index, char* text);
    virtual bool onRequest67();
    virtual bool onRequest68();
    virtual int32_t onRequest75(void* pointer);
    virtual int32_t onRequest76(void* pointer);
    virtual bool callHostOpcode13();
    // Host codes 16 / 17: a positive answer replaces the stored value; answer the stored value.
    virtual double refreshSampleRate();
    virtual int32_t refreshBlockSize();
    virtual intptr_t callHostOpcode18();
    virtual intptr_t callHostOpcode19();
    virtual bool describeInput(int32_t index, AxoPinProperties* properties);
    virtual bool describeOutput(int32_t index, AxoPinProperties* properties);
    virtual bool onRequest42(void* first, void* second);
    // Writes null into both slots.
    virtual bool onRequest69(void** first, void** second);
    virtual bool onRequest44(bool on);
    virtual bool onRequest74(int32_t value, float option);
    virtual bool onRequest77(int32_t value);
    virtual int32_t onRequest78();
    virtual int32_t onRequest79();
    virtual void* callHostOpcode7(int32_t value);
    virtual intptr_t callHostOpcode23();
    virtual intptr_t callHostOpcode24();
    // Request 25: the events for the next processed block.
    virtual int32_t receiveEvents(AxoEventList* events);
    virtual int32_t onRequest71();
    virtual int32_t onRequest72();
    virtual bool onRequest41(void* pointer);
    virtual int32_t onRequest73(int32_t value);                 // answers value
    virtual bool callHostOpcode32(void* pointer);
    virtual bool callHostOpcode33(void* pointer);
    virtual intptr_t callHostOpcode34();
    virtual intptr_t callHostOpcode35(int32_t index, intptr_t value, void* pointer, float option);
    virtual bool askHostSupports(const char* text);             // host code 37
    virtual intptr_t callHostOpcode38();
    virtual void setInstrumentFlag(bool on) { setRecordFlag(kAxoFlagInstrument, on); }
    virtual void setRecordFlag200(bool on) { setRecordFlag(kAxoFlag200, on); }
    virtual int32_t onRequest52();
    // Host code 41: the host's folder path text, or null.
    virtual char* getHostFolder();
    // Name texts hold 64 bytes: at most 63 characters + terminator.
    virtual bool getPluginName(char* text);
    virtual bool getMakerName(char* text);
    virtual bool getProductTitle(char* text);
    virtual int32_t getVersionNumber();
    virtual intptr_t handleVendorRequest(int32_t index, intptr_t value, void* pointer, float option);
    // 1 yes, -1 no, 0 no opinion.
    virtual int32_t queryCapability(const char* text);
    virtual int32_t getInterfaceVersion();                      // kAxoInterfaceVersion
    virtual int32_t getCategory();                              // AxoCategory
    virtual int32_t onRequest62(int32_t index, void* pointer);
    virtual int32_t onRequest63(int32_t index, void* pointer);  // -1
    virtual int32_t onRequest64(int32_t index, void* pointer);
    virtual bool hasChannelProgramChanged(int32_t channel);
    virtual bool onRequest66(int32_t index, void* pointer);
    virtual bool callHostOpcode42();
    virtual bool resizeEditorWindow(int32_t width, int32_t height); // host code 15
    virtual bool callHostOpcode45(const char* text);            // a null text sends nothing
    virtual bool callHostOpcode46(const char* text);
    virtual int32_t onRequest70(void* pointer);

    // Pin layouts live in zero-filled blocks of kPinLayoutHeaderSize + 112 x count bytes.
    virtual bool allocatePinLayout(PinLayout** slot, int32_t count);
    virtual bool freePinLayout(PinLayout** slot);
    virtual bool copyPinLayoutEntry(PinLayoutEntry* destination, const PinLayoutEntry* source);
    virtual bool copyPinLayout(PinLayout** slot, const PinLayout* source);

    virtual bool callHostOpcode26(void* pointer, intptr_t value, uint8_t indexByte);
    virtual bool callHostOpcode27(void* pointer, intptr_t value);
    virtual bool callHostOpcode25(void* pointer, intptr_t value, int32_t index);
    virtual bool callHostOpcode28();
    virtual bool callHostOpcode29();
    virtual bool onRequest38(void* pointer, intptr_t value, bool flag);
    virtual bool onRequest39(void* pointer, intptr_t value);
    virtual bool onRequest40(void* pointer, intptr_t value);
    virtual int32_t reservedQuery123() { return 0; }
    virtual int32_t reservedQuery124() { return 0; }
    virtual intptr_t requestMidiInput(intptr_t value);          // host code 6
    virtual intptr_t callHostOpcode10(intptr_t value);
    virtual intptr_t callHostOpcode11();
    virtual intptr_t callHostOpcode12();
    virtual int32_t reservedQuery129() { return 1; }
    virtual int32_t reservedQuery130() { return 0; }
    virtual bool callHostOpcode14();
    virtual intptr_t callHostOpcode20();
    virtual intptr_t callHostOpcode21();
    virtual void reservedHook134() {}
    virtual void reservedHook135() {}
    virtual intptr_t callHostOpcode22();
    virtual void setRecordFlag400(bool on) { setRecordFlag(kAxoFlag400, on); }
    virtual void setRecordFlag800(bool on) { setRecordFlag(kAxoFlag800, on); }
    virtual int32_t reservedQuery139() { return 0; }
    virtual int32_t reservedQuery140() { return 0; }
    virtual void callHostOpcode30(float option);
    virtual intptr_t callHostOpcode49();
    virtual intptr_t callHostOpcode31();
    virtual intptr_t callHostOpcode39(void* pointer);
    virtual bool callHostOpcode40(void* pointer);
    virtual void setBlockSizeAndRate(int32_t size, float rate);
    virtual int32_t reservedQuery147() { return 0; }
    virtual int32_t reservedQuery148() { return 0; }
    virtual int32_t reservedQuery149() { return 0; }
    virtual int32_t reservedQuery150() { return 0; }
    virtual int32_t reservedQuery151() { return 0; }
    virtual bool callHostOpcode48(const char* text);

    // The AxoKeyCode requests 59 and 60 hand the editor: character = index,
    // virtual key = low byte of value, modifiers = low byte of the truncated option
    // (0 for an option that is not a finite number in the 32-bit range).
    static AxoKeyCode keyCodeFromRequest(int32_t index, intptr_t value, float option);

private:
    // A null text sends nothing and answers false.
    bool sendText(int32_t code, const char* text);
};
