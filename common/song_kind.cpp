/*
 * Classifies song locations by their text alone: the file name after the last "/" or "\\", its
 * extension, a format from song_extensions and a scheme from stream_schemes, all compared without
 * regard to case.
 */
#include "common/song_kind.h"

#include "common/codepage.h"

#include <algorithm>
#include <string>

namespace velmora::common {

std::string_view file_name_of(std::string_view location)
{
    std::size_t const slash = find_last_character(location, '/');
    std::size_t const backslash = find_last_character(location, '\\');
    std::size_t cut = 0;
    if (slash != std::string_view::npos)
        cut = slash + 1;
    // The later of the two separators wins, so "a/b\\c.mp3" gives "c.mp3".
    if (backslash != std::string_view::npos)
        cut = std::max(cut, backslash + 1);
    return location.substr(cut);
}

std::string_view extension_of(std::string_view location)
{
    std::string_view const name = file_name_of(location);
    std::size_t const dot = find_last_character(name, '.');
    // A dot at the start of the name, as in ".hidden", gives no extension; otherwise the extension
    // keeps its dot.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot);
}

SongFormat format_of(std::string_view location)
{
    std::string_view const extension = extension_of(location);
    // The first matching table entry decides the format.
    for (auto const& known : song_extensions)
        if (equals_ignoring_case(extension, known.extension))
            return known.format;
    return SongFormat::Unknown;
}

StreamScheme const* scheme_at_start(std::string_view location)
{
    for (auto const& scheme : stream_schemes)
        if (equals_ignoring_case(location.substr(0, scheme.prefix.size()), scheme.prefix))
            return &scheme;
    return nullptr;
}

bool names_stream(std::string_view location)
{
    std::string const lower = to_lower(location);
    // Unlike scheme_at_start, this matches a scheme anywhere in the lowered location, not only at
    // its start.
    return std::ranges::any_of(stream_schemes,
        [&](StreamScheme const& scheme) { return find_text(lower, scheme.prefix) != std::string_view::npos; });
}

} // namespace velmora::common
