/*
 * Maps the shared song block through the platform's shared memory and reads and writes each of its
 * fields at the offset the layout struct gives. Every access goes through field(), which checks
 * the offset and size against the mapping, so before create, after destroy, or on a mapping too
 * small for a field, setters write nothing and getters answer 0 or an empty text. Integers are
 * written and read byte by byte in little-endian order, so the block's bytes do not depend on the
 * host's byte order. create must come first; destroy lets go of the mapping.
 */
#include "player/publication/shared_song_memory.h"

#include "common/codepage.h"
#include "common/trace.h"

#include <algorithm>
#include <cstring>

namespace velmora::publication {

namespace {

// Every integer field of the block is 32 bits wide.
constexpr std::size_t integer_size = 4;

// Offsets come from the layout struct, whose static_asserts pin them, so no offset here is counted
// by hand.
constexpr std::size_t lyric_kind_at = offsetof(SharedSongBlock, lyric_kind);
constexpr std::size_t data_length_at = offsetof(SharedSongBlock, data_length);
constexpr std::size_t data_at = offsetof(SharedSongBlock, data);
constexpr std::size_t total_time_at = offsetof(SharedSongBlock, total_time);
constexpr std::size_t position_at = offsetof(SharedSongBlock, position);
constexpr std::size_t volume_at = offsetof(SharedSongBlock, volume);
constexpr std::size_t artist_at = offsetof(SharedSongBlock, artist);
constexpr std::size_t title_at = offsetof(SharedSongBlock, title);
constexpr std::size_t change_toggle_at = offsetof(SharedSongBlock, change_toggle);
constexpr std::size_t message_at = offsetof(SharedSongBlock, message);
constexpr std::size_t play_state_at = offsetof(SharedSongBlock, play_state);
constexpr std::size_t line_count_at = offsetof(SharedSongBlock, line_count);

} // namespace

bool SharedSongMemory::create(std::string_view name, std::size_t size)
{
    // A second create first lets go of the old mapping; if the new one then fails, the object is
    // left unmapped rather than on the old block.
    destroy();
    auto memory = platform::SharedMemory::create(name, size);
    if (!memory) {
        common::trace("shared song block not published: %s\r\n", memory.error().c_str());
        return false;
    }
    m_memory.emplace(std::move(*memory));
    return true;
}

void SharedSongMemory::destroy()
{
    m_memory.reset();
}

// Answers null when nothing is mapped or when the field would end past the mapping, e.g. position
// (offset 500,016, 4 bytes) in a 500,000-byte mapping.
std::byte* SharedSongMemory::field(std::size_t offset, std::size_t size) const
{
    if (!m_memory || offset + size > m_memory->size())
        return nullptr;
    return m_memory->data() + offset;
}

void SharedSongMemory::write_integer(std::size_t offset, std::int32_t value)
{
    if (auto* at = field(offset, integer_size)) {
        // Unsigned so the shifts below are well defined for negative values: -1 becomes 0xFFFFFFFF
        // and is stored as FF FF FF FF.
        auto const bits = static_cast<std::uint32_t>(value);
        // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
        std::byte const bytes[integer_size]
            = { std::byte(bits), std::byte(bits >> 8), std::byte(bits >> 16), std::byte(bits >> 24) };
        std::memcpy(at, bytes, integer_size);
    }
}

std::int32_t SharedSongMemory::read_integer(std::size_t offset) const
{
    auto const* at = field(offset, integer_size);
    if (!at)
        return 0;
    std::uint32_t bits = 0;
    // Walks from the last byte down, shifting each in below the ones before it, so 04 03 02 01
    // reads back as 0x01020304.
    for (std::size_t index = integer_size; index-- > 0;)
        bits = bits << 8 | std::to_integer<std::uint32_t>(at[index]);
    return static_cast<std::int32_t>(bits);
}

void SharedSongMemory::write_text(std::size_t offset, std::size_t size, std::string_view text)
{
    auto* at = field(offset, size);
    if (!at)
        return;
    // The rest of the field is zeroed, so a shorter text leaves nothing of a longer one behind.
    char buffer[std::max({ artist_size, title_size, message_size })] = {};
    // The buffer holds 261 bytes, the largest of the three text fields, so size must not exceed
    // it; the whole field (size bytes) is then copied, not just the text.
    common::copy_cut(buffer, size, text);
    std::memcpy(at, buffer, size);
}

std::string SharedSongMemory::read_text(std::size_t offset, std::size_t size) const
{
    auto const* at = field(offset, size);
    if (!at)
        return {};
    // A field without its NUL (another writer's fault) reads up to the field's end.
    auto const* characters = reinterpret_cast<char const*>(at);
    // Stops at the first NUL inside the field.
    return std::string(characters, std::find(characters, characters + size, '\0'));
}

void SharedSongMemory::set_lyric_kind(std::int32_t kind)
{
    write_integer(lyric_kind_at, kind);
}

std::int32_t SharedSongMemory::lyric_kind() const
{
    return read_integer(lyric_kind_at);
}

void SharedSongMemory::set_data(std::span<std::byte const> bytes)
{
    auto* at = field(data_at, data_area_size);
    if (!at)
        return;
    // At most the data area: 600,000 bytes are cut to 500,000, and the cut is traced.
    auto const length = std::min(bytes.size(), data_area_size);
    if (length < bytes.size())
        common::trace("shared song block: lyric data of %zu bytes cut to %zu\r\n", bytes.size(), length);
    std::memcpy(at, bytes.data(), length);
    // The length is written after the bytes; it is at most 500,000, so the cast to 32 bits cannot
    // overflow.
    write_integer(data_length_at, static_cast<std::int32_t>(length));
}

void SharedSongMemory::set_data(std::string_view bytes)
{
    // The characters are passed on unchanged, as raw bytes.
    set_data(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

void SharedSongMemory::clear_data()
{
    // Only the first data byte has to be mapped for this write.
    if (auto* at = field(data_at, 1))
        *at = std::byte('0');
    write_integer(data_length_at, 0);
}

std::int32_t SharedSongMemory::data_length() const
{
    return read_integer(data_length_at);
}

std::span<std::byte const> SharedSongMemory::data() const
{
    auto const* at = field(data_at, data_area_size);
    if (!at)
        return {};
    // Another writer may have left any length: never read past the data area.
    auto const length = std::clamp<std::int64_t>(data_length(), 0, data_area_size);
    return { at, static_cast<std::size_t>(length) };
}

void SharedSongMemory::set_total_time(std::int32_t milliseconds)
{
    write_integer(total_time_at, milliseconds);
}

std::int32_t SharedSongMemory::total_time() const
{
    return read_integer(total_time_at);
}

void SharedSongMemory::set_position(std::int32_t milliseconds)
{
    write_integer(position_at, milliseconds);
}

std::int32_t SharedSongMemory::position() const
{
    return read_integer(position_at);
}

void SharedSongMemory::set_volume(std::int32_t volume)
{
    write_integer(volume_at, volume);
}

std::int32_t SharedSongMemory::volume() const
{
    return read_integer(volume_at);
}

void SharedSongMemory::set_artist(std::string_view artist)
{
    write_text(artist_at, artist_size, artist);
}

std::string SharedSongMemory::artist() const
{
    return read_text(artist_at, artist_size);
}

void SharedSongMemory::set_title(std::string_view title)
{
    write_text(title_at, title_size, title);
}

std::string SharedSongMemory::title() const
{
    return read_text(title_at, title_size);
}

// SongPublication keeps the toggle's value; this only stores it.
void SharedSongMemory::set_change_toggle(std::int32_t value)
{
    write_integer(change_toggle_at, value);
}

std::int32_t SharedSongMemory::change_toggle() const
{
    return read_integer(change_toggle_at);
}

void SharedSongMemory::set_message(std::string_view message)
{
    write_text(message_at, message_size, message);
}

std::string SharedSongMemory::message() const
{
    return read_text(message_at, message_size);
}

void SharedSongMemory::set_play_state(std::int32_t state)
{
    write_integer(play_state_at, state);
}

std::int32_t SharedSongMemory::play_state() const
{
    return read_integer(play_state_at);
}

void SharedSongMemory::set_line_count(std::int32_t count)
{
    write_integer(line_count_at, count);
}

std::int32_t SharedSongMemory::line_count() const
{
    return read_integer(line_count_at);
}

} // namespace velmora::publication
