// Base of every voice the voice manager drives. The manager fills the note
// fields and keeps the list links; a derived voice overrides the hooks to make
// sound. The defaults give a silent voice that ends at its note-off.
#pragma once

#include <cstdint>

#include "synth/voicer/NoiseReader.h"
#include "synth/voicer/VoicerConfig.h"

class AudioEffect;

VOICER_NAMESPACE_BEGIN

class Voicer;

enum VoiceState : int32_t
{
    kVoiceFree = 0,     // in the free list
    kVoicePlaying = 1,  // in the active list
    kVoiceEnded = 2,    // sound over; the manager frees it at its next pass
};

class Voice
{
public:
    Voice(AudioEffect* effect, int32_t channel);
    virtual ~Voice();

    // Adds frames samples into the outputs; the channel pointers already
    // point offset samples into the block. Sets state to ended when done, and
    // endTime to the sample where the sound ended (see Voicer::blockClock).
    virtual void render(float** inputs, float** outputs, int32_t frames, int32_t offset);
    virtual void setOwner(Voicer* owner);
    // Every note field is filled when this is called. Setting state to ended
    // here makes the manager free the voice at once.
    virtual void noteOn(int32_t key);
    // true: the voice sounds on in its release and ends itself; false: free it now.
    virtual bool noteOff(double unused);
    // Stolen: true fades out by itself, false frees it now.
    virtual bool fastRelease();
    virtual void onFreed();
    virtual void setVolume(double newVolume);
    virtual void setPan(double newPan);
    virtual void onPitchBend(double bend);
    virtual void onModWheel(double value);
    virtual void onController(int32_t controller, int32_t value);
    virtual void onChannelPressure(double value);
    virtual void setPanSpread(double spread);
    virtual void setReleased(bool flag);
    virtual void setSustained(bool flag);
    virtual void setStartOffset(int32_t samples);
    virtual void setReleaseOffset(int32_t samples);

    void setGainFlags(bool enableGains, bool scaleGainsByVelocity, bool enableRandomPan);

    // Note and channel data: written by the manager at note start.
    double volume;          // 0..1
    double pan;             // 0..1, 0 is left
    double velocity;        // 0..1
    double pitchBend;       // -1..+1
    double modWheel;        // 0..1
    double leftGain;        // first output
    double rightGain;       // second output
    double panSpread;       // amount of the random pan offset
    double randomPan;       // -1..1, drawn at each note start
    double releaseVelocity; // 0..1
    double detune;          // cents x 0.01
    double level;           // loudness estimate for quietest-voice stealing
    NoiseReader noise;
    Voice* next;            // list links: the manager alone changes them
    Voice* previous;
    Voicer* owner;
    AudioEffect* effect;
    int32_t key;
    int32_t program;
    int32_t aux;
    int32_t channel;
    int32_t startOffset;    // samples into the coming block(s) before the start
    int32_t releaseOffset;  // samples before the pending release; 0 for none
    int32_t output;         // output pair
    int32_t velocityValue;  // 0..127 as used
    int32_t startTime;      // manager's sample clock at the start sample (wraps)
    int32_t endTime;        // manager's sample clock where the sound ended, set with the ended state (wraps)
    int32_t index;          // number within the manager
    VoiceState state;
    bool released;          // note-off delivered, in its release
    bool fading;            // stolen, fading out
    bool gainsEnabled;
    bool velocityScalesGains;
    bool randomPanEnabled;
    bool sustained;         // note-off held back by the sustain pedal
    bool noteOffSeen;       // a note-off arrived (delivered later when offset > 0)
    bool sostenutoHeld;     // note-off held back by the sostenuto pedal

protected:
    void computeGains();
};

VOICER_NAMESPACE_END
