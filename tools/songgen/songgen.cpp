// Writes the example song the README renders: a Standard MIDI File of eight
// bars at 120 beats per minute, a bass line on channel 1 in the bass's
// register, chords on channel 2 and a melody on channel 3, so that both
// instruments have notes to play (RQ-7 plays every channel, Corvina each with
// its own program). Format 1: a tempo track, then one track per part.
//
//   songgen OUTPUT.mid
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kPulsesPerQuarter = 480;
constexpr uint32_t kBar = 4 * kPulsesPerQuarter;
constexpr uint32_t kEighth = kPulsesPerQuarter / 2;
constexpr uint32_t kMicrosecondsPerQuarter = 500000;  // 120 beats per minute
constexpr int kBars = 8;

struct Note
{
    uint32_t start, length;  // pulses
    uint8_t key, velocity;
};

// One track: its events kept in time order and written with delta times.
class Track
{
public:
    explicit Track(const std::string& name) { meta(0, 0x03, std::vector<uint8_t>(name.begin(), name.end())); }

    void meta(uint32_t at, uint8_t type, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> bytes = {0xFF, type};
        appendQuantity(bytes, uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        add(at, bytes);
    }

    void notes(uint8_t channel, const std::vector<Note>& notes)
    {
        for (const Note& note : notes) {
            add(note.start, {uint8_t(0x90 | channel), note.key, note.velocity});
            add(note.start + note.length, {uint8_t(0x80 | channel), note.key, 0});
        }
    }

    // "MTrk", its length, the events and the end of the track.
    std::vector<uint8_t> chunk() const
    {
        std::vector<uint8_t> body;
        uint32_t now = 0;
        for (const Event& event : events) {
            appendQuantity(body, event.at - now);
            body.insert(body.end(), event.bytes.begin(), event.bytes.end());
            now = event.at;
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
        appendBigEndian(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    static void appendBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
    {
        while (bytes-- > 0)
            out.push_back(uint8_t(value >> (8 * bytes)));
    }

private:
    struct Event
    {
        uint32_t at;
        std::vector<uint8_t> bytes;
    };

    // A variable-length quantity: seven bits a byte, most significant first.
    static void appendQuantity(std::vector<uint8_t>& out, uint32_t value)
    {
        uint8_t groups[5];
        int count = 0;
        for (; count == 0 || value != 0; value >>= 7)
            groups[count++] = uint8_t(value & 0x7F);
        while (count-- > 0)
            out.push_back(uint8_t(groups[count] | (count > 0 ? 0x80 : 0)));
    }

    // After the events at the same time, so that a note-off and the next
    // note-on of the same key keep their order.
    void add(uint32_t at, const std::vector<uint8_t>& bytes)
    {
        auto place = events.end();
        while (place != events.begin() && (place - 1)->at > at)
            --place;
        events.insert(place, {at, bytes});
    }

    std::vector<Event> events;
};

// The chord roots, one a bar: A minor, F, C, G, twice.
constexpr int kRoots[kBars] = {45, 41, 48, 43, 45, 41, 48, 43};
constexpr bool kMinor[kBars] = {true, false, false, false, true, false, false, false};

std::vector<Note> bassLine()
{
    std::vector<Note> notes;
    // Root, root, octave, fifth... in eighths, an octave below the chords' roots.
    constexpr int kSteps[8] = {0, 0, 12, 0, 7, 0, 12, 10};
    for (int bar = 0; bar < kBars; ++bar) {
        for (int step = 0; step < 8; ++step) {
            const uint32_t start = uint32_t(bar) * kBar + uint32_t(step) * kEighth;
            notes.push_back({start, kEighth - 30, uint8_t(kRoots[bar] - 12 + kSteps[step]),
                             uint8_t(step % 2 == 0 ? 110 : 85)});
        }
    }
    return notes;
}

std::vector<Note> chords()
{
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = kRoots[bar] + 12;
        for (const int interval : {0, kMinor[bar] ? 3 : 4, 7})
            notes.push_back({uint32_t(bar) * kBar, kBar - 40, uint8_t(root + interval), 70});
    }
    return notes;
}

std::vector<Note> melody()
{
    // Keys and lengths in eighths, two bars a phrase; 0 rests.
    struct Step
    {
        int key, eighths;
    };
    constexpr Step kPhrase[] = {
        {76, 2}, {72, 1}, {74, 1}, {76, 2}, {79, 2}, {77, 3}, {76, 1}, {74, 2}, {72, 2},
        {72, 2}, {74, 1}, {76, 1}, {79, 2}, {76, 2}, {74, 3}, {0, 1},  {71, 2}, {74, 2},
    };
    std::vector<Note> notes;
    uint32_t at = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Step& step : kPhrase) {
            const uint32_t length = uint32_t(step.eighths) * kEighth;
            if (step.key != 0)
                notes.push_back({at, length - 20, uint8_t(step.key), 96});
            at += length;
        }
    }
    return notes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: songgen OUTPUT.mid\n");
        return 2;
    }
    Track tempo("Example song");
    tempo.meta(0, 0x51, {uint8_t(kMicrosecondsPerQuarter >> 16), uint8_t(kMicrosecondsPerQuarter >> 8),
                         uint8_t(kMicrosecondsPerQuarter)});
    tempo.meta(0, 0x58, {4, 2, 24, 8});  // 4/4
    Track bass("Bass");
    bass.notes(0, bassLine());
    Track harmony("Chords");
    harmony.notes(1, chords());
    Track lead("Melody");
    lead.notes(2, melody());

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4};
    Track::appendBigEndian(file, kPulsesPerQuarter, 2);
    for (const Track* track : {&tempo, &bass, &harmony, &lead}) {
        const std::vector<uint8_t> chunk = track->chunk();
        file.insert(file.end(), chunk.begin(), chunk.end());
    }

    FILE* const out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "songgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
