#pragma once
// Changing an audio file without risking it: the change is made in a copy in the same folder,
// the copy is flushed to disk and only then renamed over the original. A failure at any step
// leaves the original untouched. Bytes after the audio survive: a binary lyric trailer (or,
// in WAV and AIFF files, whatever follows the container) is set aside before the tag is
// edited and put back at the end afterwards, its file offsets moved by however much the
// audio before it grew or shrank.

#include "modules/lyrictag/audio_kind.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora::lyrictag {

using FileEdit = std::function<std::expected<void, std::string>(std::filesystem::path const& copy)>;

// Refuses read-only, missing and non-regular files. A symbolic link is followed: the file it
// names is replaced. (A file with several hard links is replaced for this name only.)
std::expected<void, std::string> edit_file_safely(std::filesystem::path const&, AudioKind, FileEdit const&);

// Where the bytes after the audio begin: the binary lyric trailer's start, or for WAV and
// AIFF the end the container declares when bytes follow it; the file's size when neither.
std::uint64_t tail_start(int descriptor, std::uint64_t size, AudioKind);

} // namespace velmora::lyrictag
