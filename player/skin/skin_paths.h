#pragma once
// Paths inside a skin. Skin files name their files as the skin author's system wrote them:
// with "\" or "/" as separators and without regard to letter case. Texts are in the active
// code page, where a "\" byte may be the second half of a double-byte character.

#include "common/codepage.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::skin {

// Every "\" that is a separator (not a trail byte) becomes "/".
std::string to_slashes(std::string_view text);

// True when a component of the path is "..": such a name could leave the skin folder.
bool climbs_out(std::string_view path);

// The file as named when it exists; otherwise the first file whose path matches ignoring ASCII
// case, component by component below base (which itself must match exactly). The given path
// when nothing matches.
std::filesystem::path find_ignoring_case(std::filesystem::path const& base, std::string_view relative);

using common::from_fs_path;
using common::to_fs_path;

} // namespace velmora::skin
