/*
 * Identifies an audio file's container from its first bytes. sniff_file checks the path and reads
 * up to 64 KiB. If the file begins with an ID3v2 tag, it skips the tag and reads again, then hands
 * the bytes to sniff. sniff tries fixed signatures in order (Ogg, FLAC, MP4, ADTS, WAVE, AIFF,
 * ASF), then scans for two consecutive MPEG audio frames that agree. parse_mpeg_header turns one
 * four-byte frame header into layer, version, rate and frame length, or an empty result when the
 * header is invalid.
 */
#include "engine/content_type.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora::engine {
namespace {

constexpr std::size_t sniff_window = 64 * 1024;

unsigned byte_at(std::span<std::byte const> bytes, std::size_t at)
{
    return std::to_integer<unsigned>(bytes[at]);
}

bool starts_with(std::span<std::byte const> bytes, std::size_t at, char const* text)
{
    auto length = std::strlen(text);
    // Returns false rather than reading past the end when the buffer is shorter than at plus the
    // text.
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// Kilobits per second by [MPEG-1?][layer - 1][index].
constexpr int bitrates[2][3][15] = {
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
    { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
};
constexpr int mpeg1_rates[3] = { 44100, 48000, 32000 };

// One valid header is not enough. The frame length must lead to a second header inside the buffer
// with the same layer, version and rate.
bool is_mpeg_audio_at(std::span<std::byte const> bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return false;
    auto first = parse_mpeg_header(std::span<std::byte const, 4>(bytes.data() + at, 4));
    if (first.frame_bytes == 0)
        return false;
    auto next = at + first.frame_bytes;
    if (next + 4 > bytes.size())
        return false;
    auto second = parse_mpeg_header(std::span<std::byte const, 4>(bytes.data() + next, 4));
    return second.frame_bytes != 0 && second.layer == first.layer && second.version == first.version
        && second.sample_rate == first.sample_rate;
}

// The coding of an Ogg stream, told by its first packet, which begins on the first page after
// the 27-byte page header and the segment table.
ContentType ogg_content(std::span<std::byte const> head)
{
    if (head.size() < 27)
        return { Container::Ogg };
    // Byte 26 counts the segment-table entries; with one entry the packet begins at offset 28.
    std::size_t packet = 27 + byte_at(head, 26);
    if (starts_with(head, packet, "OpusHead"))
        return { Container::Opus };
    if (starts_with(head, packet, "\177FLAC")) // 0x7F, then "FLAC"
        return { Container::Flac, 0, true };
    return { Container::Ogg };
}

// Raw AAC: an ADTS header (twelve sync bits, layer 0) whose frame length leads to another.
bool is_adts_at(std::span<std::byte const> bytes, std::size_t at)
{
    auto header_at = [&](std::size_t offset) {
        return offset + 7 <= bytes.size() && byte_at(bytes, offset) == 0xFF
            && (byte_at(bytes, offset + 1) & 0xF6) == 0xF0;
    };
    if (!header_at(at))
        return false;
    // The 13-bit frame length spans bytes 3 to 5. A length below the 7-byte header is refused, so
    // the next probe always moves forward.
    std::size_t length
        = (byte_at(bytes, at + 3) & 3u) << 11 | byte_at(bytes, at + 4) << 3 | byte_at(bytes, at + 5) >> 5;
    return length >= 7 && header_at(at + length);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// Version bits 3, 2 and 0 mean MPEG-1, 2 and 2.5 (stored as 25); the MPEG-1 rates are halved or
// quartered for the later two. Version bits 1 and layer bits 0 are reserved. Example: MPEG-1 layer
// III at 128 kbps and 44100 Hz without padding gives 144 × 128000 / 44100 = 417 bytes.
MpegHeader parse_mpeg_header(std::span<std::byte const, 4> header)
{
    unsigned b0 = std::to_integer<unsigned>(header[0]);
    unsigned b1 = std::to_integer<unsigned>(header[1]);
    unsigned b2 = std::to_integer<unsigned>(header[2]);
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0)
        return {};
    unsigned version_bits = (b1 >> 3) & 3;
    unsigned layer_bits = (b1 >> 1) & 3;
    unsigned bitrate_index = b2 >> 4;
    unsigned rate_index = (b2 >> 2) & 3;
    // Free-format frames (index 0) have no length in the header; they are too rare to matter.
    if (version_bits == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return {};
    MpegHeader parsed;
    parsed.layer = 4 - static_cast<int>(layer_bits);
    parsed.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
    int divisor = parsed.version == 1 ? 1 : parsed.version == 2 ? 2 : 4;
    parsed.sample_rate = mpeg1_rates[rate_index] / divisor;
    int kbps = bitrates[parsed.version == 1 ? 1 : 0][parsed.layer - 1][bitrate_index];
    unsigned padding = (b2 >> 1) & 1;
    long bits_per_second = kbps * 1000L;
    if (parsed.layer == 1)
        parsed.frame_bytes = static_cast<std::size_t>((12 * bits_per_second / parsed.sample_rate + padding) * 4);
    else if (parsed.layer == 3 && parsed.version != 1)
        parsed.frame_bytes = static_cast<std::size_t>(72 * bits_per_second / parsed.sample_rate + padding);
    else
        parsed.frame_bytes = static_cast<std::size_t>(144 * bits_per_second / parsed.sample_rate + padding);
    return parsed;
}

// The first match wins, so the loose MPEG scan runs only after every fixed signature has failed.
ContentType sniff(std::span<std::byte const> head)
{
    if (starts_with(head, 0, "OggS"))
        return ogg_content(head);
    if (starts_with(head, 0, "fLaC"))
        return { Container::Flac };
    // An ISO media file begins with its "ftyp" box: size, then the type.
    if (starts_with(head, 4, "ftyp"))
        return { Container::Mp4 };
    if (is_adts_at(head, 0))
        return { Container::Adts };
    if ((starts_with(head, 0, "RIFF") || starts_with(head, 0, "RF64")) && starts_with(head, 8, "WAVE"))
        return { Container::Wave };
    if (starts_with(head, 0, "FORM") && (starts_with(head, 8, "AIFF") || starts_with(head, 8, "AIFC")))
        return { Container::Aiff };
    // Compares the first 16 bytes against the fixed ASF header object identifier.
    static constexpr std::array<unsigned char, 16> asf_header_guid { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    if (head.size() >= asf_header_guid.size()
        && std::memcmp(head.data(), asf_header_guid.data(), asf_header_guid.size()) == 0)
        return { Container::Asf };
    // MPEG audio may follow a little junk (a broken tag, padding); look for two agreeing frames.
    for (std::size_t at = 0; at + 4 <= head.size(); ++at) {
        if (byte_at(head, at) == 0xFF && is_mpeg_audio_at(head, at)) {
            auto header = parse_mpeg_header(std::span<std::byte const, 4>(head.data() + at, 4));
            return { Container::Mpeg, header.layer };
        }
    }
    // An empty ContentType means nothing was recognized.
    return {};
}

std::expected<void, EngineError> check_local_file(std::filesystem::path const& path)
{
    std::error_code error;
    // Missing paths, directories and status errors all become FileOpen; the error_code overload
    // keeps the check from throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::unexpected(EngineError::FileOpen);
    return {};
}

std::expected<ContentType, EngineError> sniff_file(std::filesystem::path const& path)
{
    if (auto checked = check_local_file(path); !checked)
        return std::unexpected(checked.error());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::unexpected(EngineError::FileOpen);
    std::vector<std::byte> head(sniff_window);
    auto read = std::fread(head.data(), 1, head.size(), file.get());
    if (read == 0)
        return std::unexpected(EngineError::EmptyFile);
    head.resize(read);
    // An ID3v2 tag: "ID3", version, flags, a 28-bit size in four 7-bit bytes, a footer flag.
    if (read >= 10 && starts_with(head, 0, "ID3")) {
        // Example: size bytes 00 00 02 01 give 2 × 128 + 1 = 257, plus the 10-byte header, so the
        // audio is sought at 267, or at 277 with a footer.
        long tag_size = 0;
        for (std::size_t i = 6; i < 10; ++i)
            tag_size = tag_size * 128 + (byte_at(head, i) & 0x7F);
        tag_size += 10;
        if (byte_at(head, 5) & 0x10)
            tag_size += 10;
        // A failed seek gives an unrecognized type, not an error.
        if (std::fseek(file.get(), tag_size, SEEK_SET) != 0)
            return ContentType {};
        head.resize(sniff_window);
        read = std::fread(head.data(), 1, head.size(), file.get());
        head.resize(read);
        // A file of nothing but a tag holds no audio, whatever its name says.
        if (read == 0)
            return ContentType {};
    }
    return sniff(head);
}

} // namespace velmora::engine
