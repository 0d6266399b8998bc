// Where Corvina's state-variable filter runs away when the mod wheel moves its
// coefficient through VcfMod. One voice on channel 0, driven through the
// effect record, is rendered with the modulation-depth limit switched off over
// a grid of resonance, cutoff, modulation source (oscillator 3's wave, range
// and frequency, or noise) and wheel delivery (held, or a MIDI stream moving
// it every 5 ms); for each point the lowest wheel position that runs away is
// found and turned into the depth ratio the limit works in:
//
//   ratio = filter-mod amount x wheel^4 / damping
//
// --frequency takes a grid of fine steps in oscillator 3's frequency instead;
// --check renders a grid with the limit on at every wheel position from a
// quarter up and lists the points that still run away (with --frequency, a
// smaller grid); --trace prints one point's peaks over 10 s without the limit.
// See docs/filter-stability.md for the results and the margin taken.
//
//   build/bin/svf_stability_sweep [--frequency] [--check] [--shard I/N] > sweep.tsv
//   build/bin/svf_stability_sweep --trace RESON CUTOFF MODMIX WAVE3 RANGE3 FREQ3 WHEEL
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SynthHarness.h"
#include "synth/OxanProgram.h"
#include "synth/OxanVoice.h"

namespace {

using namespace Quillmark;
using SynthTest::Harness;

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 220;   // 5 ms: the stream's wheel step
constexpr int32_t kBlocks = 600;  // 3 s
constexpr double kFilterModDepth = 0.5;

struct Point
{
    SynthTest::FilterModPoint note;
    const char* source;  // "osc3", "noise", "mix"
    bool stream;         // the wheel moves every 5 ms between 0 and the position
};

double damping(float reson)
{
    double rho = reson;
    if (rho > 0.66)
        rho = (rho - 0.66) * 3.0 * 0.04075 + 0.66;
    return 1.0 - 2.0 * rho * rho;
}

// The voice's coefficient without modulation (key 48, no key tracking, no velocity or envelope share).
double baseCoefficient(float cutoff)
{
    const double octave = std::max(0.0, (cutoff - 0.5) * 10.0 + 8.833333333333334);
    return std::min(1.2, pitchToHz(octave) * (1.570796327 / kRate) * 1.4);
}

// Renders 3 s; true when the output stops being finite, passes 1e6, or its
// last second is many times louder than the one before (slow growth).
bool runsAway(const Point& point, int32_t wheel)
{
    Harness host(kBlock, kRate);
    SynthTest::startFilterModNote(host, point.note, wheel);
    std::mt19937 random(static_cast<uint32_t>(wheel) * 7919u + 17u);
    float middle = 0.0f;
    float last = 0.0f;
    for (int32_t block = 0; block < kBlocks; ++block) {
        if (point.stream && wheel > 0)
            host.controller(0, 1, static_cast<int32_t>(random() % static_cast<uint32_t>(wheel + 1)));
        host.process(kBlock);
        for (int32_t o = 0; o < 2; ++o) {
            for (int32_t n = 0; n < kBlock; ++n) {
                const float v = host.output(o)[static_cast<size_t>(n)];
                if (!std::isfinite(v) || std::fabs(v) > 1e6f)
                    return true;
                float& peak = block < kBlocks * 2 / 3 ? middle : last;
                if (block >= kBlocks / 3)
                    peak = std::max(peak, std::fabs(v));
            }
        }
    }
    return last > 50.0f && last > 4.0f * middle;
}

// Peak of each half second over 10 s at one point and wheel position.
void trace(const Point& point, int32_t wheel)
{
    Harness host(kBlock, kRate);
    SynthTest::startFilterModNote(host, point.note, wheel);
    float peak = 0.0f;
    for (int32_t block = 1; block <= 2000; ++block) {
        host.process(kBlock);
        for (int32_t n = 0; n < kBlock; ++n)
            peak = std::max(peak, std::fabs(host.output(0)[static_cast<size_t>(n)]));
        if (block % 100 == 0) {
            std::printf("%.1f s\t%g\n", block * kBlock / kRate, peak);
            peak = 0.0f;
        }
    }
}

// The lowest wheel position (controller value) that runs away, or -1. The
// unstable region need not reach the top of the wheel: every fourth position
// is tried, then the positions below the first that ran away.
int32_t boundary(const Point& point)
{
    for (int32_t wheel = 4; wheel <= 128; wheel += 4) {
        if (!runsAway(point, std::min(wheel, 127)))
            continue;
        for (int32_t below = wheel - 3; below < wheel; ++below)
            if (runsAway(point, below))
                return below;
        return std::min(wheel, 127);
    }
    return -1;
}

// Oscillator 3 in fine steps of range and frequency (parametric resonance
// is sharp in the ratio of the modulation's frequency to the filter's) with
// the wheel held; the stream over a coarser grid.
std::vector<Point> grid()
{
    const float resons[] = {0.6f, 0.7f, 0.8f, 0.9f, 0.95f, 1.0f};
    const float cutoffs[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    const float waves[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    std::vector<Point> points;
    for (const bool stream : {false, true}) {
        const float step = stream ? 0.5f : 0.1f;
        for (const float reson : resons)
            for (const float cutoff : cutoffs) {
                for (const float wave : waves)
                    for (float range = 0.0f; range < 1.01f; range += stream ? 0.4f : 0.2f)
                        for (float freq = 0.0f; freq < 1.01f; freq += step)
                            points.push_back({{reson, cutoff, 0.0f, wave, range, freq, false}, "osc3", stream});
                points.push_back({{reson, cutoff, 1.0f, 0.0f, 0.6f, 0.5f, false}, "noise", stream});
                points.push_back({{reson, cutoff, 1.0f, 0.0f, 0.6f, 0.5f, true}, "noise", stream});
                points.push_back({{reson, cutoff, 0.5f, 0.4f, 0.6f, 0.5f, false}, "mix", stream});
            }
    }
    return points;
}

// Oscillator 3's frequency in fine steps (the boundary depends most on it),
// the wheel held.
template <size_t R, size_t C, size_t W>
std::vector<Point> frequencyGrid(const float (&resons)[R], const float (&cutoffs)[C], const float (&waves)[W]);

// reduced: fewer resonances, cutoffs and waves (for the check of every wheel position).
std::vector<Point> frequencyGrid(bool reduced)
{
    const float resons[] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    const float cutoffs[] = {0.0f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const float waves[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    if (reduced) {
        static const float fewResons[] = {0.6f, 1.0f};
        static const float fewCutoffs[] = {0.0f, 0.4f};
        static const float fewWaves[] = {0.0f, 1.0f};
        return frequencyGrid(fewResons, fewCutoffs, fewWaves);
    }
    return frequencyGrid(resons, cutoffs, waves);
}

template <size_t R, size_t C, size_t W>
std::vector<Point> frequencyGrid(const float (&resons)[R], const float (&cutoffs)[C], const float (&waves)[W])
{
    std::vector<Point> points;
    for (const float reson : resons)
        for (const float cutoff : cutoffs)
            for (const float wave : waves)
                for (int32_t range = 1; range <= 5; ++range)
                    for (int32_t freq = 0; freq <= 25; ++freq)
                        points.push_back({{reson, cutoff, 0.0f, wave, range * 0.2f, freq * 0.04f, false}, "osc3", false});
    return points;
}

}  // namespace

int main(int argc, char** argv)
{
    int shard = 0;
    int shards = 1;
    bool check = false;
    bool byFrequency = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shard") == 0 && i + 1 < argc && std::sscanf(argv[i + 1], "%d/%d", &shard, &shards) == 2) {
            ++i;
        } else if (std::strcmp(argv[i], "--trace") == 0 && i + 7 < argc) {
            // reson cutoff modMix wave3 range3 freq3 wheel
            const Point point{{std::stof(argv[i + 1]), std::stof(argv[i + 2]), std::stof(argv[i + 3]),
                               std::stof(argv[i + 4]), std::stof(argv[i + 5]), std::stof(argv[i + 6]), false},
                              "trace",
                              false};
            svfModLimitEnabled = false;
            trace(point, std::stoi(argv[i + 7]));
            return 0;
        } else if (std::strcmp(argv[i], "--frequency") == 0) {
            byFrequency = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else {
            std::fprintf(stderr, "usage: svf_stability_sweep [--frequency] [--check] [--shard I/N]\n"
                                 "       svf_stability_sweep --trace RESON CUTOFF MODMIX WAVE3 RANGE3 FREQ3 WHEEL\n");
            return 2;
        }
    }
    if (shards < 1 || shard < 0 || shard >= shards) {
        std::fprintf(stderr, "svf_stability_sweep: bad shard\n");
        return 2;
    }
    svfModLimitEnabled = check;
    std::printf(check ? "reson\tdamping\tcutoff\tg\tsource\two3\trange3\tfreq3\tcoloured\tstream\trunsAwayAt\n"
                      : "reson\tdamping\tcutoff\tg\tsource\two3\trange3\tfreq3\tcoloured\tstream\twheel\tratio\n");
    const std::vector<Point> points = byFrequency ? frequencyGrid(check) : grid();
    int failures = 0;
    for (size_t i = static_cast<size_t>(shard); i < points.size(); i += static_cast<size_t>(shards)) {
        const Point& p = points[i];
        const SynthTest::FilterModPoint& n = p.note;
        std::printf("%.2f\t%.4f\t%.2f\t%.4f\t%s\t%.1f\t%.1f\t%.2f\t%d\t%d\t", n.reson, damping(n.reson), n.cutoff,
                    baseCoefficient(n.cutoff), p.source, n.wave3, n.range3, n.freq3, n.noiseColoured ? 1 : 0,
                    p.stream ? 1 : 0);
        if (check) {
            // Every position from a quarter of the wheel up: the depths the limit lets through, in
            // steps of a controller value (below a quarter the ratio stays under 0.13).
            int32_t away = -1;
            for (int32_t wheel = 32; wheel <= 127 && away < 0; ++wheel)
                if (runsAway(p, wheel))
                    away = wheel;
            failures += away >= 0 ? 1 : 0;
            std::printf("%d\n", away);
        } else {
            const int32_t wheel = boundary(p);
            const double w = wheel / 127.0;
            std::printf("%d\t%.4f\n", wheel, wheel < 0 ? -1.0 : kFilterModDepth * w * w * w * w / damping(n.reson));
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
