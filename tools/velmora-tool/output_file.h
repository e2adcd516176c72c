#pragma once
// Files that commands write (a WAV, a PNG): a regular file, created or replaced, or "-" for
// standard output. A FIFO, a device or a folder is refused before anything is written, so a
// command never waits for ever on a FIFO without a reader nor writes into /dev/full unnoticed.

#include <expected>
#include <string>
#include <string_view>

namespace velmora::tool {

inline constexpr std::string_view standard_output_name = "-";

// Nothing when the path may be written (missing, a regular file, or "-"); else why not.
std::expected<void, std::string> check_output(char const* path);

// Writes bytes whole to the path (or standard output for "-"). On a failure (a full disk) the
// file is removed: a cut file is worth nothing to the caller.
std::expected<void, std::string> write_output(char const* path, std::string_view bytes);

} // namespace velmora::tool
