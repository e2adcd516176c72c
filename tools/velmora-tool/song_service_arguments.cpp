/*
 * Parses a command's arguments in one pass. Each known option, built-in or the caller's own, takes
 * the next argument as its value. The one bare argument that does not start with "--" becomes the
 * path.
 */
#include "tools/velmora-tool/song_service_arguments.h"

namespace velmora::tool {

std::optional<SongServiceArguments> parse_song_service_arguments(
    std::span<char const* const> arguments, std::initializer_list<ValueOption> own_options)
{
    SongServiceArguments parsed;
    auto const value_of = [&](std::string_view argument) -> char const** {
        if (argument == "--service")
            return &parsed.service;
        if (argument == "--artist")
            return &parsed.artist;
        if (argument == "--title")
            return &parsed.title;
        if (argument == "--length")
            return &parsed.length;
        for (auto const& option : own_options)
            if (argument == option.name)
                return option.value;
        return nullptr;
    };
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        std::string_view const argument = arguments[n];
        char const** const value = value_of(argument);
        // A repeated option keeps its last value. These end parsing with nothing: an option in
        // last place, a second bare argument, or an unknown "--" argument. For example, {"a.mp3",
        // "--title"} fails because n + 1 equals the size.
        if (value != nullptr && n + 1 < arguments.size())
            *value = arguments[++n];
        else if (value == nullptr && parsed.path == nullptr && !argument.starts_with("--"))
            parsed.path = arguments[n];
        else
            return std::nullopt;
    }
    if (parsed.path == nullptr || parsed.service == nullptr)
        return std::nullopt;
    return parsed;
}

} // namespace velmora::tool
