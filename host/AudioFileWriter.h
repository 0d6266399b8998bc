// Writing rendered audio through libsndfile. The container follows the file
// name (.wav, .flac, .aif/.aiff; WAV when there is no extension); samples are
// 32-bit float unless 16 or 24 bits are asked for. FLAC cannot hold float, so
// it is written as 24-bit unless 16 is asked for.
#pragma once

#include "host/BlockRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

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
    // container cannot hold, or a file that cannot be created.
    bool open(const std::string& path, int32_t outputCount, ChannelLayout layout, int32_t sampleRate,
              SampleEncoding encoding, int32_t maximumFrames, std::string& error);
    bool consume(const float* const* outputs, int32_t outputCount, int32_t frames, std::string& error) override;
    bool close(std::string& error);
    // Closes and deletes a file whose render failed.
    void discard();

    int32_t channelCount() const { return channels; }
    int64_t framesWritten() const { return written; }

    // The libsndfile format code for a file name and encoding, 0 when unknown or impossible.
    static int formatFor(const std::string& path, SampleEncoding encoding, std::string& error);

private:
    sf_private_tag* file = nullptr;
    std::string filePath;
    ChannelLayout channelLayout = ChannelLayout::kOnePerOutput;
    int32_t channels = 0;
    int32_t capacityFrames = 0;
    int64_t written = 0;
    std::vector<float> interleaved;
};
