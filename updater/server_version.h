#pragma once
// The published version text of a manifest, independent of any update run.

#include "updater/http_transfer.h"

#include <optional>
#include <string>

namespace velmora::updater {

// The text content of the manifest's first <LastVersion>; nullopt when the manifest cannot be
// fetched, is not XML or has no <LastVersion>.
std::optional<std::string> server_version_text(std::string const& url, FetchLimits const& = {});

// GetServerVersion writes at most this many bytes, terminator included, into its caller's
// buffer: the buffer size every caller of the library's exports uses.
inline constexpr std::size_t server_version_buffer_size = 260;

} // namespace velmora::updater
