#pragma once
// The picture a song file carries (ID3v2 APIC, FLAC and Ogg pictures, MP4 "covr", ASF
// WM/Picture), written once into the cache folder so that the desktop can show it by a file
// URL. The front cover is preferred, else the first picture.

#include <filesystem>
#include <optional>

namespace velmora::mpris {

// The cached picture file; none when the file has no picture or it cannot be written.
// Pictures larger than 16 MiB are not taken.
std::optional<std::filesystem::path> cached_cover_art(
    std::filesystem::path const& song, std::filesystem::path const& cache_folder);

// $XDG_CACHE_HOME/velmora/covers, else ~/.cache/velmora/covers.
std::filesystem::path cover_cache_folder();

} // namespace velmora::mpris
