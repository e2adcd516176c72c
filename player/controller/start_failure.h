#pragma once
// What the info strip says when a song cannot be started: the song's name and why, in a few
// words, so a file the engine refuses never leaves the player silent and unexplained.

#include <string>
#include <string_view>

namespace velmora::controller {

// The reason for an engine result of a failed start (Play, PlayUrl).
std::string start_failure_reason(int engine_result);

// The reason for a file refused before the engine saw it.
inline constexpr std::string_view unplayable_file_reason = "missing, unreadable or 1,024 bytes or less";

// "Cannot play <name>: <reason>".
std::string start_failure_text(std::string_view name, std::string_view reason);

} // namespace velmora::controller
