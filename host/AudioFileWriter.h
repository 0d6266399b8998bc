// Writing rendered audio through libsndfile. The container follows the file
// name (kAudioFileExtensions; a name without one is refused); samples are
// 32-bit float unless 16 or 24 bits are asked for. FLAC cannot hold float, so
// it is written as 24-bit unless 16 is asked for. Integer samples are rounded
// here, to the nearest code within the format's range, and a sample that is
// NaN or infinite is written as 0. A WAV file whose data may
// pass 4 GiB is written as RF64; an AIFF file that would is refused. The file
// is written beside its target and takes its place only when closed, so a
// failed render leaves an existing file as it was.
#pragma once

#include "host/BlockRenderer.h"
#include "host/ReplacementFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

// The names the writer takes, for messages and help.
extern const char* const kAudioFileExtensions;  // ".wav, .wave, .flac, .aiff, .aif or .aifc"

enum class SampleEncoding
{
    kDefault,  // float, or 24-bit where the container has no float
    kFloat32,
    kPcm16,
    kPcm24,
};

class AudioFileWriter : public RenderSink
{
public:
    enum class ChannelLayout
    {
        kOnePerOutput,  // channel n is output n
        kStereoSum,     // even outputs summed left, odd right; a lone last output goes to both
    };

    AudioFileWriter() = default;
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // False with a one-line reason for an unknown file type, an encoding the
    // container cannot hold, a length it cannot hold, or a file that cannot be
    // created. `expectedFrames` is the length the render will have.
    bool open(const std::string& path, int32_t outputCount, ChannelLayout layout, int32_t sampleRate,
              SampleEncoding encoding, int32_t maximumFrames, int64_t expectedFrames, std::string& error);
    bool consume(const float* const* outputs, int32_t outputCount, int32_t frames, std::string& error) override;
    // Finishes the file and puts it in the target's place.
    bool close(std::string& error);
    // Drops a file whose render failed; an existing target is untouched.
    // Destroying a writer that was not closed does the same.
    void discard();

    int32_t channelCount() const { return channels; }
    int64_t framesWritten() const { return written; }
    // Of everything consumed: the largest magnitude (1 is full scale); the
    // samples clipped: those an integer file holds at its extreme codes
    // (32767 and -32768 for 16 bits), for a float file those beyond 1; and
    // the samples that were NaN or infinite, which an integer file holds as 0
    // and a float file as they came.
    float peak() const { return peakMagnitude; }
    int64_t clippedSamples() const { return clipped; }
    int64_t nonFiniteSamples() const { return nonFinite; }
    bool holdsIntegers() const;
    // "WAV, 2 channels of 32-bit float"; a closed RF64 file that stayed small
    // enough for plain WAV says WAV.
    std::string formatDescription() const;

    // The libsndfile format code for a file name and encoding, 0 when unknown or impossible.
    static int formatFor(const std::string& path, SampleEncoding encoding, std::string& error);
    // The format that holds `frames` frames of `channels` channels: WAV becomes
    // RF64 when its data may pass 4 GiB; 0 with the reason for AIFF that would.
    static int formatForLength(int format, int32_t channels, int64_t frames, std::string& error);

private:
    // The system's reason for a failed write when there is one, else the library's.
    std::string failureReason(const char* libraryReason) const;

    sf_private_tag* file = nullptr;
    ReplacementFile replacement;
    std::string filePath;
    ChannelLayout channelLayout = ChannelLayout::kOnePerOutput;
    int32_t channels = 0;
    int32_t capacityFrames = 0;
    int64_t written = 0;
    int fileFormat = 0;
    float peakMagnitude = 0.0f;
    int64_t clipped = 0;
    int64_t nonFinite = 0;
    // An integer file's codes, made here rather than by the library so that
    // what is counted is what is stored: a sample times codeScale, rounded,
    // within -codeScale and highestCode, written shifted up by codeShift.
    float codeScale = 1.0f;
    int32_t highestCode = 0;
    int codeShift = 0;
    std::vector<float> interleaved;
    std::vector<int32_t> codes;
};
