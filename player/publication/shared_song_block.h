#pragma once
// The shared song block: the state of the song being played, published in named shared
// memory for the lyric display and companion programs. 566,352 bytes, integers little-endian
// 32-bit, texts NUL-terminated in the active code page. docs/shared-memory.md tells a reader
// in another process how to open and decode it.

#include <cstddef>
#include <cstdint>

namespace velmora::publication {

inline constexpr char const* shared_song_block_name = "Tavio Marcatone";
inline constexpr std::size_t shared_song_block_size = 566'352;

inline constexpr std::size_t data_area_size = 500'000;
inline constexpr std::size_t artist_size = 260;
inline constexpr std::size_t title_size = 261;
inline constexpr std::size_t message_size = 260;

// What the data area holds.
enum LyricKind : std::int32_t {
    NoLyric = 0,
    LineTimedFrame = 1, // a 16-byte frame header, then the line-timed lyric block
    WordTimedData = 2, // the word-timed lyric data as read from the file or received
};

// The layout, for offsets and for readers that copy the block whole. Writers and readers in
// this program go through SharedSongMemory, which reads and writes each field by offset.
struct SharedSongBlock {
    std::int32_t lyric_kind;
    std::int32_t unused_4;
    std::int32_t data_length; // valid bytes of the data area
    char data[data_area_size];
    std::int32_t total_time; // ms
    std::int32_t position; // ms, with the lyric window's sync offset
    std::int32_t volume; // 1..254
    char unused_500024[65'535];
    char artist[artist_size];
    char title[title_size];
    std::int32_t change_toggle; // -1 before the first publication, then 0 and 1 in turn
    char message[message_size]; // shown instead of a lyric
    std::int32_t play_state; // the engine's play state
    std::int32_t line_count; // lines of the current lyric
};

static_assert(offsetof(SharedSongBlock, lyric_kind) == 0);
static_assert(offsetof(SharedSongBlock, data_length) == 8);
static_assert(offsetof(SharedSongBlock, data) == 12);
static_assert(offsetof(SharedSongBlock, total_time) == 500'012);
static_assert(offsetof(SharedSongBlock, position) == 500'016);
static_assert(offsetof(SharedSongBlock, volume) == 500'020);
static_assert(offsetof(SharedSongBlock, unused_500024) == 500'024);
static_assert(offsetof(SharedSongBlock, artist) == 565'559);
static_assert(offsetof(SharedSongBlock, title) == 565'819);
static_assert(offsetof(SharedSongBlock, change_toggle) == 566'080);
static_assert(offsetof(SharedSongBlock, message) == 566'084);
static_assert(offsetof(SharedSongBlock, play_state) == 566'344);
static_assert(offsetof(SharedSongBlock, line_count) == 566'348);
static_assert(sizeof(SharedSongBlock) == shared_song_block_size);

} // namespace velmora::publication
