// AudioEffect: the base effect. It owns the record handed to the host, answers
// requests 0 to 24 with default behaviour and wraps the first host codes.
// Instruments derive from AudioEffectX (which derives from this).
#pragma once

#include "plugin-interface/AxoEffectRecord.h"

class AEffEditor;

class AudioEffect
{
public:
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int32_t kDefaultBlockSize = 1024;

    // callback may be null: every wrapper then answers its default.
    AudioEffect(AxoCallback callback, int32_t programCount, int32_t parameterCount);
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Deletes the attached editor last, after the derived destructors ran.
    virtual ~AudioEffect();

    // Request dispatcher for codes 0 to 24 (the record's request entry lands here).
    virtual intptr_t handleRequest(int32_t code, int32_t index, intptr_t value, void* pointer, float option);

    virtual void open() {}
    virtual void close() {}
    virtual void deactivate() {}
    virtual void activate() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }

    // Replaces the outputs.
    virtual void processBlock(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void processBlockDouble(double** inputs, double** outputs, int32_t frames);

    virtual void setParameter(int32_t index, float value);      // value normalised 0..1
    virtual float getParameter(int32_t index);
    // setParameter, then host code 0 (automation) with the value as option.
    virtual void setParameterAndNotify(int32_t index, float value);

    virtual int32_t getCurrentProgram() { return currentProgram; }
    virtual void setCurrentProgram(int32_t program) { currentProgram = program; }
    virtual void setCurrentProgramName(char* text);
    virtual void getCurrentProgramName(char* text);             // at most 63 characters + terminator
    virtual void getParameterUnit(int32_t index, char* text);   // at most 8 characters + terminator
    virtual void getParameterValueText(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);

    // Request 23: stores the block's address through data, answers its size in bytes.
    virtual int32_t getStateData(void** data, bool oneProgram);
    // Request 24.
    virtual int32_t setStateData(void* data, int32_t size, bool oneProgram);

    virtual void setUniqueId(int32_t code) { hostRecord.uniqueId = code; }
    virtual void setInputCount(int32_t count) { hostRecord.inputCount = count; }
    virtual void setOutputCount(int32_t count) { hostRecord.outputCount = count; }
    virtual void setBlockProcessFlag(bool on) { setRecordFlag(kAxoFlagBlockProcess, on); }
    virtual void setDoubleProcessFlag(bool on) { setRecordFlag(kAxoFlagDoubleProcess, on); }
    virtual void setStateDataFlag(bool on) { setRecordFlag(kAxoFlagStateData, on); }
    virtual void setRecordField80(int32_t value) { hostRecord.recordField80 = value; }

    virtual AEffEditor* getEditor() { return editor; }
    virtual AxoEffectRecord* getHostRecord() { return &hostRecord; }
    virtual float getSampleRate() { return sampleRate; }
    virtual int32_t getBlockSize() { return blockSize; }

    // Host code 1; 1 without a callback or when the host answers 0.
    virtual int32_t getHostVersion();
    virtual intptr_t callHostOpcode2();
    virtual void requestHostIdle();

    // Display texts (see ParameterText.h); text holds at least length + 1 bytes.
    virtual void formatDecibels(float value, char* text, int32_t length);
    virtual void formatSamplesAsHertz(float samples, char* text, int32_t length);
    virtual void formatSamplesAsMilliseconds(float samples, char* text, int32_t length);
    virtual void formatFloat(float value, char* text, int32_t length);
    virtual void formatInteger(int32_t value, char* text, int32_t length);

    // Adds into the outputs.
    virtual void processBlockAccumulating(float** inputs, float** outputs, int32_t frames);
    virtual float reservedFloatQuery() { return 0.0f; }
    virtual void setRecordFlag4(bool on) { setRecordFlag(kAxoFlag4, on); }
    virtual void setRecordFlag2(bool on) { setRecordFlag(kAxoFlag2, on); }
    virtual void setRecordFlag8(bool on) { setRecordFlag(kAxoFlag8, on); }
    virtual void setRecordField84(int32_t value) { hostRecord.recordField84 = value; }
    virtual void setRecordField88(int32_t value) { hostRecord.recordField88 = value; }
    // Host code 4 with value 0 / 1; true when the host answers 0 or is absent.
    virtual bool callHostOpcode4A(int32_t index);
    virtual bool callHostOpcode4B(int32_t index);

    // Stores the editor (owned from now on) and sets or clears kAxoFlagHasEditor.
    void setEditor(AEffEditor* newEditor);

protected:
    // An effect writes a text answer here first; only what fits the host's
    // buffer (terminator included) is then handed on. The scratch starts with
    // no terminator in it, so an effect that wrote no text is seen to have
    // written none, and the host's buffer is left as it was.
    struct HostText
    {
        static constexpr int kSize = 256;
        char text[kSize];
        HostText();
        void handTo(char* hostText, int32_t hostBufferSize) const;
    };

    void setRecordFlag(int32_t bit, bool on);
    // Calls the host with this record; 0 without a callback.
    intptr_t callHost(int32_t code, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float option = 0.0f);

    AxoCallback hostCallback;   // may be null
    AEffEditor* editor;         // owned; may be null
    float sampleRate;           // Hz
    int32_t blockSize;          // maximum frames per process call
    int32_t programCount;
    int32_t parameterCount;
    int32_t currentProgram;
    AxoEffectRecord hostRecord; // handed to the host; the object must not move
};
