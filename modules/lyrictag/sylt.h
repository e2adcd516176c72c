#pragma once
// Synchronised lyrics frames (ID3v2 SYLT): a list of (time, text) entries; a text that opens
// with "\n" (or "\r\n") starts a new line. We write one entry per word with millisecond times,
// a word's following spaces kept in its text.

#include "player/lyrics/sync_document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::lyrictag {

struct SyltEntry {
    std::uint32_t time { 0 }; // milliseconds
    std::string text;
};

std::vector<SyltEntry> sylt_entries(lyrics::SyncDocument const&);

struct SyltLyrics {
    std::string text; // our text form
    bool word_level { false };
};

// Entries in any order become our text: line-timed when no line holds more than one entry,
// word-timed otherwise (a word lasts until the next entry).
SyltLyrics sylt_to_lyric_text(std::vector<SyltEntry> entries, std::string const& title, std::string const& artist);

} // namespace velmora::lyrictag
