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
    char const* text; // the lyric in our text form (line-timed or word-timed)
    std::uint8_t const* data; // the lyric data as stored, for publication
    std::int32_t length; // bytes of data
    std::int32_t kind; // 1 line-timed, 2 word-timed from a tag, 3 word-timed from the binary trailer
};

// The request record of TQSGenDll's lyric exports (TQSAutoGetLyricsAnsi, TQSSearchLyricsAnsi,
// TQSGetFullLyricsAnsi, ...). The caller fills the song's texts; the library answers a short
// status in result (always NUL-terminated) and, where an export hands back lyrics, copies them
// into text (at most text_size bytes with the NUL; cut on a character boundary).
struct TQSLyricsRequest {
    char result[261];
    char const* artist;
    char const* title;
    char const* path;
    char* text;
    std::int32_t text_size;
};

// The player-information table TQSGenDll fills from "PlayerInfos.ini" (GetPlayerInfos).
struct TQSPlayerInfo {
    std::int32_t identifier;
    std::int32_t flags;
};

struct TQSPlayerInfoTable {
    std::int32_t count;
    TQSPlayerInfo entries[50];
};

// GetTQSLyricsMode results.
enum TQSLyricsMode : std::int32_t {
    TQSLyricsNone = 0,
    TQSLyricsLineTimed = 1,
    TQSLyricsWordTimed = 2,
    TQSLyricsBinary = 3,
};

} // extern "C"
