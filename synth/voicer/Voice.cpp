/*
 * Gives the base voice its starting note and channel values and its default hooks: render adds
 * nothing, note-off and stealing return false so the manager frees the voice at once, and
 * controller hooks do nothing. Its own work is the stereo gains. computeGains turns pan, volume
 * and, optionally, velocity and a per-note random pan offset into leftGain and rightGain, but only
 * after setGainFlags has turned gains on. setVolume, setPan and setPanSpread store their value and
 * then recompute. noteOn draws a fresh random offset before recomputing.
 */
#include "synth/voicer/Voice.h"

VOICER_NAMESPACE_BEGIN

namespace {
constexpr double kInitialVolume = 0.75;
constexpr double kCentrePan = 0.5;
constexpr int32_t kInitialKey = 54;
constexpr double kMinimumSpread = 0.00001;  // below this the random offset is ignored
}  // namespace

// Gains start at 0.5 each and stay there until gains are enabled and something calls computeGains;
// the channel number also serves as the initial program.
Voice::Voice(AudioEffect* ownerEffect, int32_t channelNumber)
    : volume(kInitialVolume),
      pan(kCentrePan),
      velocity(0.5),
      pitchBend(0.0),
      modWheel(0.0),
      leftGain(0.5),
      rightGain(0.5),
      panSpread(0.0),
      randomPan(0.0),
      releaseVelocity(0.0),
      detune(0.0),
      level(1.0),
      next(nullptr),
      previous(nullptr),
      owner(nullptr),
      effect(ownerEffect),
      key(kInitialKey),
      program(channelNumber),
      aux(0),
      channel(channelNumber),
      startOffset(0),
      releaseOffset(0),
      output(0),
      velocityValue(0),
      startTime(0),
      endTime(0),
      index(0),
      state(kVoiceFree),
      released(false),
      fading(false),
      gainsEnabled(false),
      velocityScalesGains(false),
      randomPanEnabled(false),
      sustained(false),
      noteOffSeen(false),
      sostenutoHeld(false)
{
}

Voice::~Voice() = default;

void Voice::render(float**, float**, int32_t, int32_t) {}

void Voice::setOwner(Voicer* newOwner) { owner = newOwner; }

void Voice::noteOn(int32_t)
{
    if (!gainsEnabled)
        return;
    if (randomPanEnabled)
        randomPan = noise.next();
    computeGains();
}

bool Voice::noteOff(double) { return false; }

bool Voice::fastRelease() { return false; }

void Voice::onFreed() {}

void Voice::setVolume(double newVolume)
{
    volume = newVolume;
    computeGains();
}

void Voice::setPan(double newPan)
{
    pan = newPan;
    computeGains();
}

void Voice::onPitchBend(double) {}

void Voice::onModWheel(double) {}

void Voice::onController(int32_t, int32_t) {}

void Voice::onChannelPressure(double) {}

void Voice::setPanSpread(double spread)
{
    panSpread = spread;
    if (gainsEnabled && randomPanEnabled)
        computeGains();
}

void Voice::setReleased(bool flag) { released = flag; }

void Voice::setSustained(bool flag) { sustained = flag; }

void Voice::setStartOffset(int32_t samples) { startOffset = samples; }

void Voice::setReleaseOffset(int32_t samples) { releaseOffset = samples; }

void Voice::setGainFlags(bool enableGains, bool scaleGainsByVelocity, bool enableRandomPan)
{
    gainsEnabled = enableGains;
    velocityScalesGains = scaleGainsByVelocity;
    randomPanEnabled = enableRandomPan;
}

void Voice::computeGains()
{
    if (!gainsEnabled)
        return;
    double position = pan;
    // The offset is scaled by the distance to the nearer edge, so with spread within 0..1 and
    // randomPan within -1..1 the position stays inside 0..1. Example: pan 0.25, spread 0.5 and
    // randomPan 1 give 0.25 + 0.5 × 0.25 = 0.375, so left is 0.625 and right 0.375; at volume 0.75
    // the gains are 0.46875 and 0.28125.
    if (randomPanEnabled && panSpread >= kMinimumSpread) {
        const double distanceToEdge = position <= kCentrePan ? position : 1.0 - position;
        position = position + panSpread * distanceToEdge * randomPan;
    }
    double left = 1.0 - position;
    double right = position;
    if (velocityScalesGains) {
        left *= velocity;
        right *= velocity;
    }
    leftGain = left * volume;
    rightGain = right * volume;
}

VOICER_NAMESPACE_END
