#include "modules/PlayList/model/song_location.h"

#include "common/codepage.h"

#include <algorithm>
#include <system_error>
#include <unistd.h>

namespace velmora::playlist {

namespace {

constexpr std::string_view stream_markers[] = { "HTTP://", "HTTPS://", "MMS://", "MMST://", "RTSP://" };

// The part after the last separator ("/" or a "\" that is not a trail byte).
std::string_view file_part(std::string_view location)
{
    std::size_t const slash = common::find_last_character(location, '/');
    std::size_t const backslash = common::find_last_character(location, '\\');
    std::size_t cut = std::string_view::npos;
    if (slash != std::string_view::npos)
        cut = slash;
    if (backslash != std::string_view::npos && (cut == std::string_view::npos || backslash > cut))
        cut = backslash;
    return cut == std::string_view::npos ? location : location.substr(cut + 1);
}

// ".mp3" for "Song.MP3"; empty without an extension.
std::string extension_of(std::string_view location)
{
    std::string_view const name = file_part(location);
    std::size_t const dot = common::find_last_character(name, '.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return common::to_lower(name.substr(dot));
}

std::string_view address_name(std::string_view address)
{
    std::size_t const scheme_end = address.find("://");
    std::string_view rest = scheme_end == std::string_view::npos ? address : address.substr(scheme_end + 3);
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    while (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    std::size_t const slash = rest.find('/');
    if (slash == std::string_view::npos)
        return rest; // only a host
    std::size_t const last = rest.rfind('/');
    return rest.substr(last + 1);
}

} // namespace

bool is_stream_address(std::string_view location)
{
    std::string const upper = common::to_upper(location);
    return std::ranges::any_of(
        stream_markers, [&](std::string_view marker) { return upper.find(marker) != std::string::npos; });
}

bool is_address(std::string_view location)
{
    std::string const lower = common::to_lower(common::trim(location));
    for (std::string_view scheme : { "http://", "https://", "mms://", "mmst://", "rtsp://" })
        if (lower.starts_with(scheme) && lower.size() > scheme.size())
            return true;
    return false;
}

binding::SongKind kind_of(std::string_view location)
{
    if (is_stream_address(location))
        return binding::SongKindStream;
    std::string const extension = extension_of(location);
    if (extension == ".ogg")
        return binding::SongKindOgg;
    if (extension == ".wav" || extension == ".aif" || extension == ".aiff")
        return binding::SongKindWav;
    if (extension == ".wma")
        return binding::SongKindWma;
    if (extension == ".cda")
        return binding::SongKindCda;
    return binding::SongKindMp3;
}

std::string type_label_of(std::string_view location)
{
    if (is_stream_address(location) || is_address(location))
        return "STREAM";
    std::string const extension = extension_of(location);
    if (extension == ".aif")
        return "AIFF";
    return extension.empty() ? std::string {} : common::to_upper(std::string_view(extension).substr(1));
}

std::string display_name_of(std::string_view location)
{
    if (is_address(location) || is_stream_address(location))
        return std::string(address_name(location));
    std::string_view const name = file_part(location);
    std::size_t const dot = common::find_last_character(name, '.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

bool has_audio_extension(std::string_view name)
{
    std::string const extension = extension_of(name);
    return std::ranges::find(audio_extensions, extension) != std::end(audio_extensions);
}

bool is_playable(std::string_view location)
{
    if (is_stream_address(location))
        return true;
    std::error_code error;
    auto const path = to_fs_path(location);
    auto const status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status) || ::access(path.c_str(), R_OK) != 0)
        return false;
    if (extension_of(location) == ".cda")
        return true;
    auto const size = std::filesystem::file_size(path, error);
    return !error && size > smallest_playable_size;
}

} // namespace velmora::playlist
