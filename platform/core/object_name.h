#pragma once
// Private to the system layer: how a cross-process object's name becomes a file name.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::platform::detail {

// The name with "%" and "/" written as %25 and %2F, so that any name (spaces and multibyte
// text included) is one file name and two names never meet. Empty, too long or containing
// NUL is an error.
std::expected<std::string, std::string> object_file_name(std::string_view name);

// $XDG_RUNTIME_DIR/velmora, else /tmp/velmora-<uid>; made (mode 0700) when missing. A
// directory that is not ours is refused.
std::expected<std::filesystem::path, std::string> runtime_directory();

} // namespace velmora::platform::detail
