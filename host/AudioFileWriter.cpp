// Index of this file:
//   formats    the file type and samples a name, an encoding and a length call for
//   writing    the temporary file started, blocks counted and written, put in place
//   summary    what the file holds, as a render reports it; a file dropped
#include "host/AudioFileWriter.h"

#include "host/MessageText.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

// ===========================================================================
// formats
// ===========================================================================
namespace {

constexpr int32_t kStereoChannels = 2;
// The 32-bit sizes of WAV and AIFF, less room for the header chunks.
constexpr int64_t kLargestClassicData = 0xFFFFFFFFll - 65536;

int bytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    default:
        return 4;
    }
}

std::string lowerExtensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    for (char& letter : extension)
        letter = char(std::tolower(static_cast<unsigned char>(letter)));
    return extension;
}

} // namespace

const char* const kAudioFileExtensions = ".wav, .wave, .flac, .aiff, .aif or .aifc";

AudioFileWriter::~AudioFileWriter()
{
    discard();
}

int AudioFileWriter::formatFor(const std::string& path, SampleEncoding encoding, std::string& error)
{
    const std::string extension = lowerExtensionOf(path);
    int container = 0;
    if (extension == "wav" || extension == "wave")
        container = SF_FORMAT_WAV;
    else if (extension == "flac")
        container = SF_FORMAT_FLAC;
    else if (extension == "aif" || extension == "aiff" || extension == "aifc")
        container = SF_FORMAT_AIFF;
    else if (extension.empty()) {
        error = quoted(path) + " has no audio file extension (use " + kAudioFileExtensions + ")";
        return 0;
    } else {
        error = "unknown audio file type " + quoted("." + extension) + " (use " + kAudioFileExtensions + ")";
        return 0;
    }

    if (encoding == SampleEncoding::kDefault)
        encoding = container == SF_FORMAT_FLAC ? SampleEncoding::kPcm24 : SampleEncoding::kFloat32;
    int subtype = SF_FORMAT_FLOAT;
    if (encoding == SampleEncoding::kPcm16)
        subtype = SF_FORMAT_PCM_16;
    else if (encoding == SampleEncoding::kPcm24)
        subtype = SF_FORMAT_PCM_24;
    if (container == SF_FORMAT_FLAC && subtype == SF_FORMAT_FLOAT) {
        error = "FLAC files cannot hold 32-bit float samples (use --bits 16 or 24)";
        return 0;
    }
    return container | subtype;
}

int AudioFileWriter::formatForLength(int format, int32_t channels, int64_t frames, std::string& error)
{
    const double dataBytes = double(frames) * double(channels) * bytesPerSample(format);
    if (dataBytes <= double(kLargestClassicData))
        return format;
    const int container = format & SF_FORMAT_TYPEMASK;
    if (container == SF_FORMAT_WAV)
        return (format & ~SF_FORMAT_TYPEMASK) | SF_FORMAT_RF64;
    if (container == SF_FORMAT_AIFF) {
        char size[32];
        std::snprintf(size, sizeof(size), "%.1f GiB", dataBytes / double(1ll << 30));
        error = std::string("an AIFF file cannot hold more than 4 GiB of audio and this render makes ") + size +
                " (write .wav, which becomes RF64, or .flac)";
        return 0;
    }
    return format;
}

// ===========================================================================
// writing
// ===========================================================================
bool AudioFileWriter::open(const std::string& path, int32_t outputCount, ChannelLayout layout, int32_t sampleRate,
                           SampleEncoding encoding, int32_t maximumFrames, int64_t expectedFrames, std::string& error)
{
    discard();
    if (outputCount <= 0) {
        error = "the instrument has no audio outputs";
        return false;
    }
    channelLayout = layout;
    channels = layout == ChannelLayout::kStereoSum ? kStereoChannels : outputCount;
    int format = formatFor(path, encoding, error);
    if (format != 0)
        format = formatForLength(format, channels, expectedFrames, error);
    if (format == 0)
        return false;

    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    if (!sf_format_check(&info)) {
        error = "cannot write " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                " Hz into " + quoted(path);
        return false;
    }
    if (!replacement.create(path, error))
        return false;
    filePath = path;
    // The library gets a descriptor of its own: it closes the one it was
    // given when it fails to start a file, and the temporary file's stays
    // open until it is renamed or removed.
    const int libraryDescriptor = fcntl(replacement.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (libraryDescriptor < 0)
        return replacement.fail(systemReason(errno), error);
    file = sf_open_fd(libraryDescriptor, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr)
        return replacement.fail(failureReason(sf_strerror(nullptr)), error);
    // Should the render end up shorter than planned, a small file is plain WAV.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
        sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // The peak chunk carries the time of writing, so two renders of the same
    // input would differ in their headers.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    fileFormat = format;
    capacityFrames = maximumFrames > 0 ? maximumFrames : 1;
    interleaved.assign(size_t(capacityFrames) * size_t(channels), 0.0f);
    if (holdsIntegers()) {
        const int bits = bytesPerSample(format) * 8;
        codeScale = float(1 << (bits - 1));
        highestCode = (1 << (bits - 1)) - 1;
        codeShift = 32 - bits;
        codes.assign(interleaved.size(), 0);
    }
    written = 0;
    peakMagnitude = 0.0f;
    clipped = 0;
    nonFinite = 0;
    return true;
}

std::string AudioFileWriter::failureReason(const char* libraryReason) const
{
    // The library words a failed write its own way, and its FLAC encoder
    // loses the system's reason ("problem with initialization"): a byte
    // written where the file ends gets that reason back. The file is
    // abandoned after a failure, so the byte does no harm.
    struct stat info {};
    const uint8_t zero = 0;
    const int fd = replacement.descriptor();
    if (fd >= 0 && fstat(fd, &info) == 0 && pwrite(fd, &zero, 1, info.st_size) < 0)
        return systemReason(errno);
    return libraryReason;
}

bool AudioFileWriter::consume(const float* const* outputs, int32_t outputCount, int32_t frames, std::string& error)
{
    if (file == nullptr) {
        error = "no audio file open";
        return false;
    }
    if (frames > capacityFrames) {
        error = "block longer than the writer was prepared for";
        return false;
    }
    if (channelLayout == ChannelLayout::kOnePerOutput) {
        const int32_t usable = std::min(outputCount, channels);
        for (int32_t frame = 0; frame < frames; ++frame) {
            float* const target = interleaved.data() + size_t(frame) * size_t(channels);
            for (int32_t channel = 0; channel < channels; ++channel)
                target[channel] = channel < usable ? outputs[channel][frame] : 0.0f;
        }
    } else {
        const bool loneLastOutput = (outputCount % 2) != 0;
        const int32_t pairedOutputs = loneLastOutput ? outputCount - 1 : outputCount;
        for (int32_t frame = 0; frame < frames; ++frame) {
            float left = 0.0f;
            float right = 0.0f;
            for (int32_t output = 0; output < pairedOutputs; output += 2) {
                left += outputs[output][frame];
                right += outputs[output + 1][frame];
            }
            if (loneLastOutput) {
                left += outputs[outputCount - 1][frame];
                right += outputs[outputCount - 1][frame];
            }
            interleaved[size_t(frame) * 2] = left;
            interleaved[size_t(frame) * 2 + 1] = right;
        }
    }
    // One pass over what is written: a NaN is never the peak, an infinity is.
    const size_t count = size_t(frames) * size_t(channels);
    float blockPeak = peakMagnitude;
    int64_t blockClipped = 0;
    int64_t blockNonFinite = 0;
    const bool integers = holdsIntegers();
    for (size_t i = 0; i < count; ++i) {
        const float sample = interleaved[i];
        const float magnitude = std::fabs(sample);
        blockPeak = magnitude > blockPeak ? magnitude : blockPeak;
        const bool finite = std::isfinite(sample);
        blockNonFinite += finite ? 0 : 1;
        if (!integers) {
            blockClipped += magnitude > 1.0f ? 1 : 0;
            continue;
        }
        // The code the file holds, rounded to the nearest (ties to even) and
        // clamped at the extreme codes, which are what is counted as clipped.
        const float scaled = finite ? std::clamp(sample * codeScale, -codeScale, float(highestCode)) : 0.0f;
        const int32_t code = int32_t(std::lrint(scaled));
        blockClipped += code == highestCode || code == -highestCode - 1 ? 1 : 0;
        // The library takes 32-bit integers and keeps their high bits.
        codes[i] = int32_t(uint32_t(code) << codeShift);
    }
    peakMagnitude = blockPeak;
    clipped += blockClipped;
    nonFinite += blockNonFinite;

    const sf_count_t done = integers ? sf_writef_int(file, codes.data(), frames)
                                     : sf_writef_float(file, interleaved.data(), frames);
    if (done != frames) {
        error = replacement.failure(failureReason(sf_strerror(file)));
        return false;
    }
    written += frames;
    return true;
}

bool AudioFileWriter::close(std::string& error)
{
    if (file == nullptr)
        return true;
    sf_write_sync(file);
    const int result = sf_close(file);
    file = nullptr;
    if (result != 0) {
        error = "cannot finish " + quoted(filePath) + ": " + failureReason(sf_error_number(result));
        replacement.abandon();
        return false;
    }
    // libsndfile writes plain WAV when an RF64 file stays small; the header says which.
    char tag[4] = {};
    if ((fileFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64 &&
        pread(replacement.descriptor(), tag, sizeof(tag), 0) == ssize_t(sizeof(tag)) &&
        std::memcmp(tag, "RIFF", sizeof(tag)) == 0)
        fileFormat = (fileFormat & ~SF_FORMAT_TYPEMASK) | SF_FORMAT_WAV;
    return replacement.commit(error);
}

// ===========================================================================
// summary
// ===========================================================================
bool AudioFileWriter::holdsIntegers() const
{
    const int subtype = fileFormat & SF_FORMAT_SUBMASK;
    return subtype != SF_FORMAT_FLOAT && subtype != SF_FORMAT_DOUBLE;
}

std::string AudioFileWriter::formatDescription() const
{
    const char* container = "audio";
    switch (fileFormat & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
        container = "WAV";
        break;
    case SF_FORMAT_RF64:
        container = "RF64";
        break;
    case SF_FORMAT_FLAC:
        container = "FLAC";
        break;
    case SF_FORMAT_AIFF:
        container = "AIFF";
        break;
    }
    const char* samples = "32-bit float";
    if ((fileFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16)
        samples = "16-bit";
    else if ((fileFormat & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24)
        samples = "24-bit";
    return std::string(container) + ", " + std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
           " of " + samples;
}

void AudioFileWriter::discard()
{
    if (file != nullptr)
        sf_close(file);
    file = nullptr;
    replacement.abandon();
}
