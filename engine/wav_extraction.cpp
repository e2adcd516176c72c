#include "engine/wav_extraction.h"

#include "common/unique_fd.h"
#include "engine/file_decoders.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmora::engine {
namespace {

// Blocks written with one write call.
constexpr std::size_t blocks_per_write = 8;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put_text(std::vector<unsigned char>& out, char const* text)
{
    for (; *text != '\0'; ++text)
        out.push_back(static_cast<unsigned char>(*text));
}

// "RIFF", size - 8, "WAVEfmt ", 16, PCM, channels, rate, bytes per second, block align, bits,
// "data", size - 44: little-endian, the two sizes patched when the data is complete.
std::vector<unsigned char> wav_header(int channels, int rate, int bits, std::uint32_t data_bytes)
{
    unsigned block_align = static_cast<unsigned>(channels * bits / 8);
    std::vector<unsigned char> header;
    put_text(header, "RIFF");
    put32(header, data_bytes + 36);
    put_text(header, "WAVEfmt ");
    put32(header, 16);
    put16(header, 1);
    put16(header, static_cast<unsigned>(channels));
    put32(header, static_cast<std::uint32_t>(rate));
    put32(header, static_cast<std::uint32_t>(rate) * block_align);
    put16(header, block_align);
    put16(header, static_cast<unsigned>(bits));
    put_text(header, "data");
    put32(header, data_bytes);
    return header;
}

// The output opened for writing when it is a regular file (or missing, then created), else
// null: a FIFO would keep the caller waiting for a reader, and a device or folder is no WAV
// file. Emptied only once known to be a regular file.
std::FILE* open_regular_output(std::filesystem::path const& output)
{
    common::UniqueFd descriptor(::open(output.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!descriptor.is_open())
        return nullptr;
    struct stat status { };
    int const flags = ::fcntl(descriptor.get(), F_GETFL);
    if (::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode) || flags < 0
        || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(descriptor.get(), 0) != 0)
        return nullptr;
    std::FILE* file = ::fdopen(descriptor.get(), "wb");
    if (file)
        descriptor.release(); // the stream closes it now
    return file;
}

} // namespace

bool extract_wav(std::filesystem::path const& source, std::filesystem::path const& output)
{
    // Only the first half minute is wanted, so MPEG files are not walked for an exact length.
    auto decoder = open_file_decoder(source, { .exact_length = false, .pcm16 = true });
    if (!decoder)
        return false;
    auto format = (*decoder)->format();
    auto length = (*decoder)->length();
    if (!length || *length <= 0 || *length / format.sample_rate <= wav_extraction_minimum_seconds)
        return false;

    // Opening the source itself (or a link to it) for writing would empty the song being read.
    std::error_code same_error;
    if (std::filesystem::equivalent(source, output, same_error))
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(open_regular_output(output));
    if (!file)
        return false;
    int bits = format.source_bits == 8 ? 8 : 16;
    auto block_align = static_cast<std::size_t>(format.channels * bits / 8);
    auto header = wav_header(format.channels, format.sample_rate, bits, 0);
    bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();

    std::size_t frames_per_block = wav_extraction_block / block_align;
    auto samples_per_block = frames_per_block * static_cast<std::size_t>(format.channels);
    // Blocks go out several at a time, in one write call. 16-bit samples are decoded straight
    // into integers, which on a little-endian machine already holds the file's bytes; 8-bit
    // samples (and 16-bit ones on a big-endian machine) are converted into bytes.
    std::vector<std::int16_t> integers(bits == 16 ? samples_per_block * blocks_per_write : 0);
    std::vector<float> floats(bits == 8 ? samples_per_block : 0);
    std::vector<unsigned char> bytes;
    std::size_t held = 0; // samples in integers not yet written
    auto write_held = [&] {
        if (bits == 16 && std::endian::native == std::endian::little) {
            ok = ok && std::fwrite(integers.data(), sizeof(std::int16_t), held, file.get()) == held;
            held = 0;
            return;
        }
        for (std::size_t i = 0; i < held; ++i) {
            auto value = static_cast<std::uint16_t>(integers[i]);
            bytes.push_back(static_cast<unsigned char>(value & 0xFF));
            bytes.push_back(static_cast<unsigned char>(value >> 8));
        }
        held = 0;
        ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        bytes.clear();
    };

    std::uint64_t written = 0;
    for (std::size_t blocks = 1; ok && written <= wav_extraction_limit; ++blocks) {
        auto frames = bits == 8 ? (*decoder)->read(floats)
                                : (*decoder)->read_pcm16(std::span(integers).subspan(held, samples_per_block));
        if (!frames || *frames == 0)
            break;
        auto count = *frames * static_cast<std::size_t>(format.channels);
        if (bits == 8) {
            for (std::size_t i = 0; i < count; ++i)
                bytes.push_back(static_cast<unsigned char>(quantize(floats[i], 128) + 128));
        } else {
            held += count;
        }
        written += count * static_cast<std::size_t>(bits / 8);
        if (blocks % blocks_per_write == 0)
            write_held();
    }
    write_held();
    // The declared length is only a claim: a file cut short decodes to less, and what lasts 27
    // whole seconds or less is refused like a short source.
    if (written / block_align / static_cast<std::uint64_t>(format.sample_rate)
        <= static_cast<std::uint64_t>(wav_extraction_minimum_seconds))
        ok = false;
    header = wav_header(format.channels, format.sample_rate, bits, static_cast<std::uint32_t>(written));
    ok = ok && std::fseek(file.get(), 0, SEEK_SET) == 0
        && std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok) {
        // A half-written file (a full disk) is worth nothing to the caller.
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
    }
    return ok;
}

} // namespace velmora::engine
