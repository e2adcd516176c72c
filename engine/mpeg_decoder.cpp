// MPEG audio layers 1 to 3 through libmpg123, decoded straight to float.

#include "engine/file_decoders.h"

#include <cstdio>
#include <mpg123.h>
#include <mutex>
#include <vector>

namespace velmora::engine {
namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libmpg123 reads its own files with a read() call per frame header and another per frame
// body, a few hundred bytes each: about 2,300 system calls for 30 seconds. It reads ours
// through stdio with a 64 KiB buffer instead, one call per 64 KiB.
struct InputFile {
    static constexpr std::size_t buffer_bytes = 1 << 16;
    std::unique_ptr<char[]> buffer; // outlives the stream
    std::unique_ptr<std::FILE, FileCloser> stream;
};

mpg123_ssize_t read_file(void* file, void* buffer, std::size_t bytes)
{
    auto* stream = static_cast<std::FILE*>(file);
    std::size_t got = std::fread(buffer, 1, bytes, stream);
    return got == 0 && std::ferror(stream) ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seek_file(void* file, off_t offset, int whence)
{
    auto* stream = static_cast<std::FILE*>(file);
    return fseeko(stream, offset, whence) == 0 ? ftello(stream) : off_t { -1 };
}

class MpegDecoder final : public Decoder {
public:
    MpegDecoder(InputFile input, Handle handle, AudioFormat format, int layer, std::optional<std::int64_t> length,
        std::int64_t bytes, bool pcm16)
        : m_input(std::move(input))
        , m_handle(std::move(handle))
        , m_format(format)
        , m_layer(layer)
        , m_length(length)
        , m_bytes(bytes)
        , m_pcm16(pcm16)
    { }

    AudioFormat format() const override { return m_format; }
    Codec codec() const override
    {
        return m_layer == 1 ? Codec::MpegLayer1 : m_layer == 2 ? Codec::MpegLayer2 : Codec::MpegLayer3;
    }
    std::optional<std::int64_t> length() const override { return m_length; }
    std::optional<std::int64_t> source_bytes() const override { return m_bytes; }

    std::expected<std::size_t, EngineError> read(std::span<float> output) override
    {
        if (!m_pcm16)
            return decode(reinterpret_cast<unsigned char*>(output.data()), output.size(), sizeof(float));
        m_integers.resize(output.size());
        auto frames
            = decode(reinterpret_cast<unsigned char*>(m_integers.data()), m_integers.size(), sizeof(std::int16_t));
        if (frames) {
            for (std::size_t i = 0; i < *frames * static_cast<std::size_t>(m_format.channels); ++i)
                output[i] = static_cast<float>(m_integers[i]) / 32768.0f;
        }
        return frames;
    }

    std::expected<std::size_t, EngineError> read_pcm16(std::span<std::int16_t> output) override
    {
        if (!m_pcm16)
            return Decoder::read_pcm16(output);
        return decode(reinterpret_cast<unsigned char*>(output.data()), output.size(), sizeof(std::int16_t));
    }

    // Fills a buffer of sample_count samples of sample_bytes each with whole frames.
    std::expected<std::size_t, EngineError> decode(
        unsigned char* bytes, std::size_t sample_count, std::size_t sample_bytes)
    {
        std::size_t frame_bytes = sample_bytes * static_cast<std::size_t>(m_format.channels);
        std::size_t wanted = sample_count / m_format.channels * frame_bytes;
        std::size_t filled = 0;
        while (!m_ended && filled < wanted) {
            std::size_t done = 0;
            int status = mpg123_read(m_handle.get(), bytes + filled, wanted - filled, &done);
            filled += done;
            if (status == MPG123_DONE || status == MPG123_NEW_FORMAT) {
                // A change of rate or channels mid-file (two files glued together) ends the
                // song: the channel's format is fixed.
                m_ended = true;
            } else if (status != MPG123_OK) {
                if (filled > 0)
                    m_ended = true;
                else
                    return std::unexpected(EngineError::Decode);
            }
        }
        return filled / frame_bytes;
    }

    std::expected<void, EngineError> seek(std::int64_t frame) override
    {
        if (mpg123_seek(m_handle.get(), static_cast<off_t>(frame), SEEK_SET) < 0)
            return std::unexpected(EngineError::Position);
        m_ended = false;
        return {};
    }

private:
    InputFile m_input; // outlives the handle that reads it
    Handle m_handle;
    AudioFormat m_format;
    int m_layer;
    std::optional<std::int64_t> m_length;
    std::int64_t m_bytes;
    bool m_pcm16;
    std::vector<std::int16_t> m_integers;
    bool m_ended { false };
};

} // namespace

std::expected<std::unique_ptr<Decoder>, EngineError> open_mpeg_decoder(
    std::filesystem::path const& path, int layer, FileDecoderOptions options)
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { mpg123_init(); });

    InputFile input { std::make_unique_for_overwrite<char[]>(InputFile::buffer_bytes), nullptr };
    input.stream.reset(std::fopen(path.c_str(), "rb"));
    if (!input.stream)
        return std::unexpected(EngineError::FileOpen);
    std::setvbuf(input.stream.get(), input.buffer.get(), _IOFBF, InputFile::buffer_bytes);

    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        return std::unexpected(EngineError::OutOfMemory);
    auto* raw = handle.get();
    // Gapless: the encoder's delay and padding are cut, as FFmpeg and every careful player do.
    mpg123_param(raw, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // After a seek, decode this many frames before the target first: a layer 3 frame borrows
    // bits from frames before it (up to 511 bytes, several frames at low VBR rates), and
    // without them the first hundreds of samples come out silent.
    mpg123_param(raw, MPG123_PREFRAMES, 10, 0);
    mpg123_format_none(raw);
    long const* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (std::size_t i = 0; i < rate_count; ++i)
        mpg123_format(
            raw, rates[i], MPG123_MONO | MPG123_STEREO, options.pcm16 ? MPG123_ENC_SIGNED_16 : MPG123_ENC_FLOAT_32);
    // No clean-up callback: the decoder closes the file after the handle.
    if (mpg123_replace_reader_handle(raw, read_file, seek_file, nullptr) != MPG123_OK
        || mpg123_open_handle(raw, input.stream.get()) != MPG123_OK)
        return std::unexpected(EngineError::FileOpen);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(raw, &rate, &channels, &encoding) != MPG123_OK)
        return std::unexpected(EngineError::DamagedData);
    if (options.exact_length)
        mpg123_scan(raw);
    std::optional<std::int64_t> length;
    if (auto samples = mpg123_length(raw); samples >= 0)
        length = samples;
    std::error_code size_error;
    auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, size_error));
    AudioFormat format { static_cast<int>(rate), channels, 0 };
    return std::make_unique<MpegDecoder>(
        std::move(input), std::move(handle), format, layer, length, size_error ? 0 : bytes, options.pcm16);
}

} // namespace velmora::engine
