#pragma once
// The songs of a folder and its sub-folders: every file with an audio extension, sorted by
// path without regard to case. Symbolic links to folders are not followed (a link back to a
// parent would never end); unreadable folders are passed over.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::playlist {

// Paths in the active code page; at most `limit` of them.
std::vector<std::string> audio_files_under(std::filesystem::path const& folder, std::size_t limit);

} // namespace velmora::playlist
