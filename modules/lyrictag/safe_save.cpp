#include "modules/lyrictag/safe_save.h"

#include "common/unique_fd.h"
#include "modules/lyrictag/audio_layout.h"
#include "modules/lyrictag/file_access.h"
#include "player/lyrics/binary_lyrics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::lyrictag {
namespace {

// More bytes after the audio than this are not real tails; such files are not changed.
constexpr std::uint64_t max_tail = 64u << 20;
// A trailer closes with 512 bytes: the song information and the control record.
constexpr std::uint64_t trailer_closing_size = 512;
// Trailers appended one after another are taken apart up to this many deep.
constexpr int max_stacked_trailers = 16;

// Removes the copy unless it was put in place.
class CopyFile {
public:
    explicit CopyFile(std::filesystem::path path)
        : m_path(std::move(path))
    { }
    ~CopyFile()
    {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }
    CopyFile(CopyFile const&) = delete;
    CopyFile& operator=(CopyFile const&) = delete;
    std::filesystem::path const& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::filesystem::path m_path;
    bool m_kept { false };
};

std::string system_error(std::string const& what)
{
    return what + ": " + std::strerror(errno);
}

bool copy_range(int from, int to, std::uint64_t length)
{
    std::string buffer(1 << 16, '\0');
    for (std::uint64_t done = 0; done < length;) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done));
        if (!read_at(from, done, std::span(buffer.data(), chunk))
            || !write_at(to, done, std::string_view(buffer.data(), chunk)))
            return false;
        done += chunk;
    }
    return true;
}

lyrics::ByteSource descriptor_source(int descriptor, std::uint64_t size)
{
    return { size,
        [descriptor](std::uint64_t offset, std::span<char> out) { return read_at(descriptor, offset, out); } };
}

std::uint32_t read_uint32(char const* bytes, bool big_endian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        auto byte = static_cast<unsigned char>(bytes[big_endian ? i : 3 - i]);
        value = value << 8 | byte;
    }
    return value;
}

// The end a RIFF ("RIFF", little-endian size) or AIFF ("FORM", big-endian size) container declares.
std::optional<std::uint64_t> container_end(int descriptor, AudioKind kind)
{
    char header[8];
    if (!read_at(descriptor, 0, header))
        return std::nullopt;
    bool riff = kind == AudioKind::Wav && std::memcmp(header, "RIFF", 4) == 0;
    bool form = kind == AudioKind::Aiff && std::memcmp(header, "FORM", 4) == 0;
    if (!riff && !form)
        return std::nullopt;
    std::uint64_t size = read_uint32(header + 4, form);
    return 8 + size + (size & 1);
}

// Moves the trailer's three file offsets (in its control record, 256 bytes before its end).
bool move_trailer_offsets(std::string& tail, std::int64_t delta)
{
    std::size_t control = tail.size() - 256;
    for (std::size_t field : { 13u, 17u, 21u }) {
        std::int64_t moved = std::int64_t { read_uint32(&tail[control + field], false) } + delta;
        if (moved < 0 || moved > UINT32_MAX)
            return false;
        for (int i = 0; i < 4; ++i)
            tail[control + field + static_cast<std::size_t>(i)]
                = static_cast<char>(static_cast<std::uint64_t>(moved) >> (8 * i));
    }
    return true;
}

bool same_lyrics(lyrics::BinaryLyrics const& a, lyrics::BinaryLyrics const& b)
{
    if (a.lines != b.lines || a.timings.size() != b.timings.size())
        return false;
    for (std::size_t i = 0; i < a.timings.size(); ++i) {
        auto const &x = a.timings[i], &y = b.timings[i];
        if (x.begin != y.begin || x.end != y.end || x.position != y.position || x.length != y.length
            || x.text_line != y.text_line || x.attribute != y.attribute)
            return false;
    }
    return true;
}

// A trailer is trusted to say where the audio ends only when it is laid out as one: its line
// chunk, then its timing chunk, then its closing 512 bytes. (A trailer that reads has its line
// chunk before its timing chunk.) Otherwise its numbers could cut the file anywhere.
std::expected<void, std::string> check_trailer_layout(lyrics::BinaryLyrics const& trailer, std::uint64_t size)
{
    std::uint64_t const closing = size - trailer_closing_size;
    if (trailer.timing_end > closing)
        return std::unexpected(std::string("the lyric trailer's chunks run into its closing bytes"));
    if (trailer.timing_end < closing)
        return std::unexpected("the lyric trailer's chunks end at " + std::to_string(trailer.timing_end)
            + ", short of its closing bytes at " + std::to_string(closing));
    return {};
}

std::optional<lyrics::BinaryLyrics> read_trailer(int descriptor, std::uint64_t size)
{
    auto trailer = lyrics::read_binary_lyrics(descriptor_source(descriptor, size));
    return trailer ? std::optional(std::move(*trailer)) : std::nullopt;
}

// The trailer at the end of the file's first `size` bytes, when it reads and is laid out as one.
std::optional<lyrics::BinaryLyrics> read_sound_trailer(int descriptor, std::uint64_t size)
{
    auto trailer = read_trailer(descriptor, size);
    if (trailer && !check_trailer_layout(*trailer, size))
        return std::nullopt;
    return trailer;
}

std::uint64_t audio_end(
    int descriptor, std::uint64_t size, AudioKind kind, std::optional<lyrics::BinaryLyrics> const& trailer)
{
    if (trailer)
        return trailer->line_chunk;
    if (auto end = container_end(descriptor, kind); end && *end < size)
        return *end;
    return size;
}

// Where the audio ends once the trailers at the file's end are taken away. A trailer is taken
// away only when it is laid out as one: its chunks between the audio and its closing 512
// bytes, and none of its bytes claimed by the WAV or AIFF container.
std::expected<std::uint64_t, std::string> end_without_trailers(int descriptor, std::uint64_t size, AudioKind kind)
{
    auto container = container_end(descriptor, kind);
    std::uint64_t end = size;
    for (int stacked = 0; stacked < max_stacked_trailers; ++stacked) {
        auto trailer = read_trailer(descriptor, end);
        if (!trailer)
            break;
        if (auto laid_out = check_trailer_layout(*trailer, end); !laid_out)
            return std::unexpected(laid_out.error());
        if (container && *container > trailer->line_chunk)
            return std::unexpected("the lyric trailer lies inside the audio container");
        end = trailer->line_chunk;
    }
    return end;
}

} // namespace

bool has_lyric_trailer(std::filesystem::path const& path)
{
    common::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status { };
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return read_trailer(file.get(), static_cast<std::uint64_t>(status.st_size)).has_value();
}

std::uint64_t tail_start(int descriptor, std::uint64_t size, AudioKind kind)
{
    return audio_end(descriptor, size, kind, read_sound_trailer(descriptor, size));
}

std::expected<void, std::string> edit_file_safely(
    std::filesystem::path const& path, AudioKind kind, FileEdit const& edit, TrailerHandling handling)
{
    std::error_code error;
    auto target = std::filesystem::canonical(path, error);
    if (error)
        return std::unexpected(path.string() + ": " + error.message());
    // Without O_NONBLOCK a FIFO would wait for a writer before it could be refused.
    common::UniqueFd original(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status { };
    if (original.get() < 0 || ::fstat(original.get(), &status) != 0)
        return std::unexpected(system_error(target.string()));
    if (!S_ISREG(status.st_mode))
        return std::unexpected(target.string() + ": not a regular file");
    if (::access(target.c_str(), W_OK) != 0)
        return std::unexpected(system_error(target.string() + " cannot be written"));

    auto size = static_cast<std::uint64_t>(status.st_size);
    bool const removing = handling == TrailerHandling::Remove && read_trailer(original.get(), size);
    std::optional<lyrics::BinaryLyrics> trailer; // the one put back after the edit
    std::uint64_t end = size;
    if (removing) {
        auto without = end_without_trailers(original.get(), size, kind);
        if (!without)
            return std::unexpected(target.string() + ": " + without.error());
        end = *without;
    } else {
        trailer = read_sound_trailer(original.get(), size);
        end = audio_end(original.get(), size, kind, trailer);
    }
    std::uint64_t const tail_size = removing ? 0 : size - end;
    if (tail_size > max_tail)
        return std::unexpected(
            target.string() + ": " + std::to_string(tail_size) + " bytes follow the audio, more than a tail can be");
    std::string tail(tail_size, '\0');
    if (!read_at(original.get(), end, tail))
        return std::unexpected(system_error(target.string() + " cannot be read"));
    // A file whose structure does not add up is not edited: the editor would trust its numbers.
    auto const before = audio_layout(original.get(), end, kind, Bookkeeping::Unchecked);
    if (!before)
        return std::unexpected(target.string() + ": " + before.error());

    std::string pattern = (target.parent_path() / ".velmora-lyrics-XXXXXX").string();
    common::UniqueFd copy_descriptor(::mkostemp(pattern.data(), O_CLOEXEC));
    if (copy_descriptor.get() < 0)
        return std::unexpected(system_error("no room for a copy beside " + target.string()));
    CopyFile copy(pattern);
    if (::fchmod(copy_descriptor.get(), status.st_mode & 07777) != 0)
        return std::unexpected(system_error(copy.path().string()));
    if (::fchown(copy_descriptor.get(), status.st_uid, status.st_gid) != 0) {
        // Another owner can only be kept by its owner or the administrator; the copy stays ours.
    }
    if (!copy_range(original.get(), copy_descriptor.get(), end))
        return std::unexpected(system_error("copying " + target.string()));
    if (auto mended = mend_tag_header(copy_descriptor.get(), end, kind); !mended)
        return std::unexpected(copy.path().string() + ": " + mended.error());
    if (!copy_descriptor.close())
        return std::unexpected(system_error("copying " + target.string()));

    if (auto edited = edit(copy.path()); !edited)
        return std::unexpected(target.string() + ": " + edited.error());

    // The copy replaces the original only when its audio is the original's, byte for byte.
    copy_descriptor.reset(::open(copy.path().c_str(), O_RDWR | O_CLOEXEC));
    struct stat edited_status { };
    if (copy_descriptor.get() < 0 || ::fstat(copy_descriptor.get(), &edited_status) != 0)
        return std::unexpected(system_error(copy.path().string()));
    auto edited_end = static_cast<std::uint64_t>(edited_status.st_size);
    auto const after = audio_layout(copy_descriptor.get(), edited_end, kind);
    if (!after)
        return std::unexpected(target.string() + ": the edited copy does not read: " + after.error());
    if (auto same = same_audio(original.get(), *before, copy_descriptor.get(), *after); !same)
        return std::unexpected(target.string() + ": " + same.error());
    if (!after->inconsistency.empty()) {
        // Bookkeeping that is off is kept only where the original's was off already.
        auto const checked = audio_layout(original.get(), end, kind);
        if (!checked || checked->inconsistency.empty())
            return std::unexpected(target.string() + ": in the copy, " + after->inconsistency);
    }

    if (trailer && !move_trailer_offsets(tail, static_cast<std::int64_t>(edited_end) - static_cast<std::int64_t>(end)))
        return std::unexpected(target.string() + ": the lyric trailer cannot be moved that far");
    if (!write_at(copy_descriptor.get(), edited_end, tail))
        return std::unexpected(system_error("writing " + copy.path().string()));
    if (::fstat(copy_descriptor.get(), &edited_status) != 0
        || static_cast<std::uint64_t>(edited_status.st_size) != edited_end + tail.size())
        return std::unexpected(copy.path().string() + ": the copy does not end where its tail does");
    if (trailer) {
        auto kept = lyrics::read_binary_lyrics(descriptor_source(copy_descriptor.get(), edited_end + tail.size()));
        if (!kept || !same_lyrics(*kept, *trailer))
            return std::unexpected(target.string() + ": the lyric trailer did not survive the change");
    }
    if (removing && read_trailer(copy_descriptor.get(), edited_end))
        return std::unexpected(target.string() + ": more lyric trailers than can be taken away");
    if (::fsync(copy_descriptor.get()) != 0 || !copy_descriptor.close())
        return std::unexpected(system_error("flushing " + copy.path().string()));

    if (::rename(copy.path().c_str(), target.c_str()) != 0)
        return std::unexpected(system_error("replacing " + target.string()));
    copy.keep();
    common::UniqueFd folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return {};
}

} // namespace velmora::lyrictag
