#pragma once
// Records passed by pointer to the lyric-tag modules (QXD.so reads lyrics from audio files,
// TQSGenDll.so writes and deletes them). Plain C layouts: they cross a module boundary.
// Texts are NUL-terminated bytes in the system code page.

#include <cstdint>

extern "C" {

// GetTQSDataCls(path, 0) answers with one of these, or null when the file holds no lyrics.
// The record and its texts belong to the module and stay valid until the next
// GetTQSDataCls call on the same thread.
struct TQSDataCls {
    char const* text;          // the lyric in our text form (line-timed or word-timed)
    std::uint8_t const* data;  // the lyric data as stored, for publication
    std::int32_t length;       // bytes of data
    std::int32_t kind;         // 1 line-timed, 2 word-timed from a tag, 3 word-timed from the binary trailer
};

// TQSAutoGetLyricsAnsi fills result with a short status text (always NUL-terminated).
struct TQSAutoGetRequest {
    char result[261];
    char const* artist;
    char const* title;
    char const* path;
};

// GetTQSLyricsMode results.
enum TQSLyricsMode : std::int32_t {
    TQSLyricsNone = 0,
    TQSLyricsLineTimed = 1,
    TQSLyricsWordTimed = 2,
    TQSLyricsBinary = 3,
};

} // extern "C"
