#pragma once
// Lyrics in audio files, as the lyric-tag modules read, write and delete them.
//
// Reading looks, in order, at: our own field when the line-level LRC beside it is still the
// one we wrote (another program that edited the lyrics wins); enhanced LRC; SYLT frames;
// plain LRC; the binary lyric trailer; a sidecar ".lrc" file beside the song.
// Marking replaces every timed lyric of the tag with the new one; lyrics without time tags
// stay. All texts are in the active code page. Lyrics past the bounds of lyric_limits.h are
// passed over wherever they are read from.

#include "modules/lyrictag/lyric_tag.h"
#include "player/lyrics/lyric_tag_records.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::lyrictag {

struct FoundLyrics {
    std::string text; // our text form
    std::int32_t kind { TQSLyricsNone }; // TQSLyricsMode
};

std::optional<FoundLyrics> choose_lyrics(std::vector<LyricField> const&);
std::optional<FoundLyrics> read_lyrics(std::filesystem::path const&);

// The lyrics of a sidecar file: "song.lrc" beside "song.mp3" (UTF-8, UTF-16 with a byte
// order mark, or the legacy code page).
std::optional<FoundLyrics> read_sidecar_lyrics(std::filesystem::path const& audio_file);

enum class TimedForm {
    LineTimed = 1,
    WordTimed = 2,
};

// Checks the text is of the form and holds timed lines, and makes what is stored of it.
struct PreparedLyrics {
    StoredForm form;
    lyrics::SyncDocument words;
};
std::expected<PreparedLyrics, std::string> prepare_lyrics(std::string_view text, TimedForm);

// Writes through edit_file_safely; the saved tag's lyric fields must read back as written.
std::expected<void, std::string> write_lyrics(std::filesystem::path const&, std::string_view text, TimedForm);

// Deletes the timed lyrics of one form; true when there were any. Deleting line-timed lyrics
// leaves the line-level LRC that belongs to word-timed lyrics of ours; deleting word-timed
// lyrics also takes away a binary lyric trailer at the file's end.
std::expected<bool, std::string> delete_lyrics(std::filesystem::path const&, TimedForm);

} // namespace velmora::lyrictag
