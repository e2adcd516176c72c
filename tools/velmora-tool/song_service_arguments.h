#pragma once
// The arguments of the commands that ask the lyrics service about a song file:
// FILE --service http://HOST:PORT [--artist A] [--title T] [--length SECONDS], and the options
// a command adds of its own.

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::tool {

struct SongServiceArguments {
    char const* path = nullptr;
    char const* service = nullptr;
    char const* artist = nullptr;
    char const* title = nullptr;
    char const* length = nullptr;
};

// An option of a command's own, taking one value.
struct ValueOption {
    std::string_view name;
    char const** value;
};

// Nothing when the file or the service is missing, an option lacks its value, or an argument
// is not known.
std::optional<SongServiceArguments> parse_song_service_arguments(
    std::span<char const* const> arguments, std::initializer_list<ValueOption> own_options = {});

} // namespace velmora::tool
