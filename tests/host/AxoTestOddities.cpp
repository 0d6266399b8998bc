// A small instrument whose output or texts a host must not pass on as they
// come. One output, one program, one parameter, no state block. Built in two
// forms from this one file:
//   AXO_TEST_NAN_SAMPLES    its output starts 0.5, NaN, 0.25, then stays silent
//   AXO_TEST_CONTROL_NAMES  its names and texts hold terminal escapes, line
//                           breaks, a byte-order mark and bytes that are not UTF-8
#include "plugin-interface/AudioEffectX.h"

#include <cstdio>
#include <limits>

namespace {

#ifdef AXO_TEST_CONTROL_NAMES
// Answers a host through AudioEffectX with fixed texts and, in the NaN form, a short opening run
// of samples, each form chosen by a compile-time switch. Every text answer goes through copyText,
// which cuts the text to the host's buffer size and ends it with a terminator, so only the content
// is odd. processBlock counts frames across calls in framesDone, so the three opening samples fall
// at the start of the first rendered audio whatever the block size.
constexpr const char* kPluginName = "Odd\x1B[2JName";
constexpr const char* kMakerName = "Axo\nTests";
constexpr const char* kProductTitle = "\xEF\xBB\xBFProduct\r";
constexpr const char* kProgramName = "Prog\x07\xFF";
constexpr const char* kParameterName = "\x1B[5mGn";  // each text of a parameter fits in 8 bytes
constexpr const char* kParameterText = "1\n2";
constexpr const char* kParameterUnit = "d\xC2\x9B" "B";
constexpr const char* kOutputLabel = "Out\t\x7F";
#else
constexpr const char* kPluginName = "AxoTestNaN";
constexpr const char* kMakerName = "Axo Tests";
constexpr const char* kProductTitle = "Axo Test NaN";
constexpr const char* kProgramName = "Init";
constexpr const char* kParameterName = "Gain";
constexpr const char* kParameterText = "1";
constexpr const char* kParameterUnit = "";
constexpr const char* kOutputLabel = "Out";
#endif

#ifdef AXO_TEST_NAN_SAMPLES
constexpr bool kWritesNaN = true;
#else
constexpr bool kWritesNaN = false;
#endif

void copyText(char* text, const char* value, size_t limit)
{
    // The "%s" format copies the text as data, and snprintf cuts it to limit - 1 bytes plus a
    // terminator.
    std::snprintf(text, limit, "%s", value);
}

class AxoTestOddities : public AudioEffectX
{
public:
    // One program and one parameter; no state flag is set, so the instrument keeps no state block.
    explicit AxoTestOddities(AxoCallback callback) : AudioEffectX(callback, 1, 1)
    {
        setUniqueId(axoFourCC('A', 'x', 'T', 'o'));
        setInputCount(0);
        setOutputCount(1);
        setInstrumentFlag(true);
        setBlockProcessFlag(true);
    }

    void processBlock(float** inputs, float** outputs, int32_t frames) override
    {
        (void)inputs;
        static const float kOpening[] = {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
        // framesDone grows with each frame across blocks. With blocks of two frames, the first
        // block gives 0.5 then NaN, the second gives 0.25 then 0, and all later frames are 0.
        for (int32_t frame = 0; frame < frames; ++frame, ++framesDone)
            outputs[0][frame] = kWritesNaN && framesDone < 3 ? kOpening[framesDone] : 0.0f;
    }

    int32_t receiveEvents(AxoEventList* events) override
    {
        (void)events;
        // Events are accepted and dropped.
        return 1;
    }

    void setParameter(int32_t index, float value) override
    {
        // Only parameter 0 is stored; any other index is ignored, and getParameter answers 0 for
        // it.
        if (index == 0)
            gain = value;
    }
    float getParameter(int32_t index) override { return index == 0 ? gain : 0.0f; }
    void getParameterName(int32_t index, char* text) override
    {
        copyText(text, index == 0 ? kParameterName : "", kAxoParameterTextSize);
    }
    void getParameterValueText(int32_t index, char* text) override
    {
        copyText(text, index == 0 ? kParameterText : "", kAxoParameterTextSize);
    }
    void getParameterUnit(int32_t index, char* text) override
    {
        copyText(text, index == 0 ? kParameterUnit : "", kAxoParameterTextSize);
    }
    void getCurrentProgramName(char* text) override { copyText(text, kProgramName, kAxoNameTextSize); }
    bool getProgramNameAt(int32_t category, int32_t index, char* text) override
    {
        (void)category;
        // Only program 0 has a name; category is not consulted.
        if (index != 0)
            return false;
        copyText(text, kProgramName, kAxoNameTextSize);
        return true;
    }
    bool describeOutput(int32_t index, AxoPinProperties* properties) override
    {
        // Only output 0 exists, matching setOutputCount(1).
        if (index != 0)
            return false;
        copyText(properties->label, kOutputLabel, kAxoPinLabelSize);
        properties->flags = kAxoPinFlagsInstrumentOutput;
        return true;
    }
    bool getPluginName(char* text) override
    {
        copyText(text, kPluginName, kAxoNameTextSize);
        return true;
    }
    bool getMakerName(char* text) override
    {
        copyText(text, kMakerName, kAxoNameTextSize);
        return true;
    }
    bool getProductTitle(char* text) override
    {
        copyText(text, kProductTitle, kAxoNameTextSize);
        return true;
    }

private:
    float gain = 1.0f;
    // Counts every frame ever processed, so the opening run is written only once per instance.
    int64_t framesDone = 0;
};

} // namespace

AudioEffect* createPluginEffect(AxoCallback callback)
{
    return new AxoTestOddities(callback);
}
