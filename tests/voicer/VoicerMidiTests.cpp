// The MIDI parser and event intake, seen through the operations they call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VoicerTestSupport.h"

namespace {

// Each overridden hook records one formatted line instead of acting, so a case compares the exact
// calls and their order.
class ParserLog : public Voicer
{
public:
    explicit ParserLog(AudioEffect* effect) : Voicer(effect, 0) {}

    void noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t delta) override
    {
        add("on %d %d %d @%d", channel, key, velocity, delta);
    }
    void noteOff(int32_t channel, int32_t key, int32_t delta, bool) override
    {
        // The release velocity comes from the voicer's noteOffVelocity at the time of the call,
        // printed with three decimals.
        add("off %d %d rv%.3f @%d", channel, key, noteOffVelocity, delta);
    }
    void onController(int32_t channel, int32_t controller, int32_t value) override
    {
        add("cc %d %d %d", channel, controller, value);
    }
    void onSustainPedal(int32_t channel, int32_t value, int32_t delta) override
    {
        add("sustain %d %d @%d", channel, value, delta);
    }
    void onChannelVolume(int32_t channel, int32_t value) override { add("volume %d %d", channel, value); }
    void allNotesOff() override { add("all-off"); }
    void onProgramChange(int32_t channel, int32_t program) override { add("program %d %d", channel, program); }
    void onChannelPressure(int32_t channel, int32_t value) override { add("pressure %d %d", channel, value); }
    void onPitchBend(int32_t channel, int32_t lsb, int32_t msb) override { add("bend %d %d %d", channel, lsb, msb); }

    std::vector<std::string> calls;

private:
    template <typename... Args>
    void add(const char* format, Args... args)
    {
        char text[96];
        // snprintf would cut any line longer than 95 characters; these integer formats stay far
        // shorter.
        std::snprintf(text, sizeof(text), format, args...);
        calls.emplace_back(text);
    }
};

struct ParserCase
{
    const char* name;
    std::vector<int32_t> bytes;     // status bytes carry delta frames 7
    std::vector<std::string> calls;
    bool multiChannel;
};

TEST(VoicerMidiParser, ByteStreamsMakeTheseCalls)
{
    // Worked readings: note-off velocity 64 prints 0.500, so 64 is exactly half. In the truncated
    // case the pending 60 is dropped when 0xB0 arrives. Controllers 7, 64 and 123 call their own
    // handler before onController. After 0xA0 or 0xF8, the data bytes that follow find no running
    // status and make no call.
    const ParserCase cases[] = {
        {"note on", {0x90, 60, 100}, {"on 0 60 100 @7"}, true},
        {"running status", {0x90, 60, 100, 62, 100}, {"on 0 60 100 @7", "on 0 62 100 @7"}, true},
        {"velocity 0 is a note-off with release velocity 0", {0x90, 60, 100, 60, 0},
         {"on 0 60 100 @7", "off 0 60 rv0.000 @7"}, true},
        {"note-off velocity 64 is exactly half", {0x80, 60, 64}, {"off 0 60 rv0.500 @7"}, true},
        {"channel from the status byte", {0x95, 60, 100}, {"on 5 60 100 @7"}, true},
        {"single channel mode plays on channel 0", {0x95, 60, 100}, {"on 0 60 100 @7"}, false},
        {"a status byte alone does nothing", {0x90, 0xB0, 0xE0}, {}, true},
        {"a truncated note gives way to the next status", {0x90, 60, 0xB0, 10, 127}, {"cc 0 10 127"}, true},
        {"controller handler first, then the generic hook; the pedal at the event's offset", {0xB2, 64, 127},
         {"sustain 2 127 @7", "cc 2 64 127"}, true},
        {"volume and all-notes-off", {0xB0, 7, 99, 123, 0}, {"volume 0 99", "cc 0 7 99", "all-off", "cc 0 123 0"},
         true},
        {"program change takes one byte, with running status", {0xC3, 5, 6}, {"program 3 5", "program 3 6"}, true},
        {"channel pressure takes one byte", {0xD1, 10}, {"pressure 1 10"}, true},
        {"pitch bend least significant first", {0xE1, 0, 64}, {"bend 1 0 64"}, true},
        {"polyphonic pressure is dropped and clears the status", {0xA0, 60, 10, 62, 10}, {}, true},
        {"a system byte clears the running status", {0x90, 60, 100, 0xF8, 62, 100}, {"on 0 60 100 @7"}, true},
        {"data bytes without a status are dropped", {60, 100, 62}, {}, true},
    };
    for (const ParserCase& test : cases) {
        SCOPED_TRACE(test.name);
        TestEffect effect;
        ParserLog parser(&effect);
        parser.multiChannel = test.multiChannel ? 1 : 0;
        for (const int32_t byte : test.bytes)
            parser.parseMidiByte(static_cast<uint8_t>(byte), byte >= 0x80 ? 7 : 0);
        EXPECT_EQ(parser.calls, test.calls);
    }
}

// Builds a zeroed event, so fields the intake does not set read as zero; detune defaults to 0.
AxoMidiEvent midiEvent(uint8_t status, uint8_t first, uint8_t second, int32_t delta, int8_t detune = 0)
{
    AxoMidiEvent event = {};
    event.type = kAxoEventMidi;
    event.byteSize = sizeof(AxoMidiEvent);
    event.deltaFrames = delta;
    event.midiData[0] = status;
    event.midiData[1] = first;
    event.midiData[2] = second;
    event.detune = detune;
    return event;
}

TEST(VoicerMidiParser, EventListsFeedMidiEventsOnlyWithTheirDeltaAndDetune)
{
    TestEffect effect;
    std::vector<VoiceCall> log;
    TestVoicer voicer(&effect, 4, &log);

    AxoMidiEvent noteOn = midiEvent(0x90, 60, 100, 33, 25);
    AxoMidiEvent programChange = midiEvent(0xC0, 9, 0x90, 0);   // the third byte is not read
    AxoEvent other = {};
    // Type 6 is not the MIDI event type, so receiveEvents passes over this entry.
    other.type = 6;
    AxoFixedEventList<3> list;
    list.count = 3;
    list.events[0] = reinterpret_cast<AxoEvent*>(&noteOn);
    list.events[1] = &other;
    list.events[2] = reinterpret_cast<AxoEvent*>(&programChange);
    voicer.receiveEvents(list.list());

    ASSERT_EQ(voicer.activeCount, 1);
    const Voice* const voice = voicer.activeHead;
    EXPECT_EQ(voice->key, 60);
    EXPECT_EQ(voice->startOffset, 33);
    // The event's detune of 25 reaches the voice as 0.25, and after the list eventDetune reads 0
    // again.
    EXPECT_DOUBLE_EQ(voice->detune, 0.25);
    EXPECT_EQ(voicer.channelProgram[0], 9);
    // The program change took one data byte, so running status stays at 0xC0 with no data pending.
    EXPECT_EQ(voicer.runningStatus, 0xC0);
    EXPECT_EQ(voicer.dataByteCount, 0);
    EXPECT_DOUBLE_EQ(voicer.eventDetune, 0.0);
}

TEST(VoicerMidiParser, PitchBendValues)
{
    struct BendCase
    {
        int32_t lsb, msb;
        double bend;
    };
    // Bend is (msb * 128 + lsb) / 8192 - 1. So (0, 0) gives -1, and (0, 64) gives 8192 / 8192 - 1
    // = 0. (127, 127) gives 16383 / 8192 - 1, about 0.99988, so full scale stays just below 1.
    const BendCase cases[] = {{0, 0, -1.0}, {0, 64, 0.0}, {127, 127, 16383.0 / 8192.0 - 1.0}};
    for (const BendCase& test : cases) {
        TestEffect effect;
        std::vector<VoiceCall> log;
        TestVoicer voicer(&effect, 2, &log);
        voicer.feed({0x90, 60, 100});
        voicer.feed({0xE0, test.lsb, test.msb});
        EXPECT_DOUBLE_EQ(voicer.channelPitchBend[0], test.bend);
        // The voice playing on channel 0 takes the new bend, as well as the channel table.
        EXPECT_DOUBLE_EQ(voicer.activeHead->pitchBend, test.bend);
    }
    EXPECT_NEAR(16383.0 / 8192.0 - 1.0, 0.99988, 0.00001);
}

}  // namespace
