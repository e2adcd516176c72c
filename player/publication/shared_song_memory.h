#pragma once
// The shared memory object over the shared song block: create (or open) the named block, then
// read and write its fields. Until the block is mapped, and when the mapping fails, every
// setter does nothing and every getter answers 0 or an empty text. Texts and data longer than
// their field are cut to it (texts on a character boundary, keeping their NUL).
//
// Nothing locks the block: readers expect fields to change while they read and watch the
// change toggle to notice a new lyric. One thread writes (the main window's).

#include "platform/core/shared_memory.h"
#include "player/publication/shared_song_block.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::publication {

class SharedSongMemory {
public:
    // False when the block cannot be made or mapped (the object stays unmapped). A block that
    // already exists (another player, or a reader that made it first) is shared as it is.
    bool create(std::string_view name = shared_song_block_name, std::size_t size = shared_song_block_size);
    void destroy();

    bool is_mapped() const { return m_memory.has_value(); }
    bool existed_before() const { return m_memory && m_memory->existed_before(); }

    void set_lyric_kind(std::int32_t);
    std::int32_t lyric_kind() const;
    // Writes the bytes (at most the data area's 500,000) and their length.
    void set_data(std::span<std::byte const>);
    void set_data(std::string_view bytes);
    // Writes "0" into the first data byte and 0 into the data length.
    void clear_data();
    std::int32_t data_length() const;
    std::span<std::byte const> data() const; // the valid bytes (never past the data area)

    void set_total_time(std::int32_t);
    std::int32_t total_time() const;
    void set_position(std::int32_t);
    std::int32_t position() const;
    void set_volume(std::int32_t);
    std::int32_t volume() const;
    void set_artist(std::string_view);
    std::string artist() const;
    void set_title(std::string_view);
    std::string title() const;
    void set_change_toggle(std::int32_t);
    std::int32_t change_toggle() const;
    void set_message(std::string_view);
    std::string message() const;
    void set_play_state(std::int32_t);
    std::int32_t play_state() const;
    void set_line_count(std::int32_t);
    std::int32_t line_count() const;

private:
    std::byte* field(std::size_t offset, std::size_t size) const; // null when outside the mapping
    void write_integer(std::size_t offset, std::int32_t);
    std::int32_t read_integer(std::size_t offset) const;
    void write_text(std::size_t offset, std::size_t size, std::string_view);
    std::string read_text(std::size_t offset, std::size_t size) const;

    std::optional<platform::SharedMemory> m_memory;
};

} // namespace velmora::publication
