#pragma once
// Changing an audio file without risking it: the change is made in a copy in the same folder,
// the copy is verified (its audio, the bytes outside its tags, compared with the original's;
// its own sizes and checksums; its length) and flushed to disk, and only then renamed over the
// original. A failure at any step leaves the original untouched. Files whose structure does
// not add up are refused before the edit (see audio_layout.h). Bytes after the audio survive: a binary lyric trailer
// (or, in WAV and AIFF files, whatever follows the container) is set aside before the tag is edited and put back at the
// end afterwards, its file offsets moved by however much the audio before it grew or shrank. Deleting word-timed lyrics
// takes the trailer away instead.

#include "modules/lyrictag/audio_kind.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora::lyrictag {

using FileEdit = std::function<std::expected<void, std::string>(std::filesystem::path const& copy)>;

// What becomes of binary lyric trailers at the end of the file.
enum class TrailerHandling {
    Keep, // set aside and put back after the edit
    Remove, // left out, every one of them: the file ends where the audio before them ends
};

// Refuses read-only, missing and non-regular files. A symbolic link is followed: the file it
// names is replaced. (A file with several hard links is replaced for this name only.)
// A trailer counts only when its chunks run from the audio to its closing 512 bytes. Removing
// one that does not, or one whose bytes a WAV or AIFF container claims, is refused; a kept one
// that does not is audio to the edit.
std::expected<void, std::string> edit_file_safely(
    std::filesystem::path const&, AudioKind, FileEdit const&, TrailerHandling = TrailerHandling::Keep);

// True when the file ends in a binary lyric trailer that reads.
bool has_lyric_trailer(std::filesystem::path const&);

// Where the bytes after the audio begin: the binary lyric trailer's start, or for WAV and
// AIFF the end the container declares when bytes follow it; the file's size when neither.
std::uint64_t tail_start(int descriptor, std::uint64_t size, AudioKind);

} // namespace velmora::lyrictag
