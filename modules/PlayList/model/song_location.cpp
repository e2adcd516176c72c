/*
 * Works out what the play list shows and checks for a song location: whether it is an address
 * typed by hand, its type label, its display name and whether the player would take the file.
 * Streams and addresses are recognised before any file system call, so they never touch the disk.
 */
#include "modules/PlayList/model/song_location.h"

#include "common/codepage.h"
#include "common/song_kind.h"

#include <algorithm>
#include <system_error>
#include <unistd.h>

namespace velmora::playlist {

namespace {

std::string_view address_name(std::string_view address)
{
    std::size_t const scheme_end = address.find("://");
    std::string_view rest = scheme_end == std::string_view::npos ? address : address.substr(scheme_end + 3);
    // When neither '?' nor '#' occurs, both finds give npos and the whole text is kept.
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

bool is_address(std::string_view location)
{
    std::string_view const text = common::trim(location);
    auto const* scheme = common::scheme_at_start(text);
    // A text made of the scheme prefix alone is not an address.
    return scheme && text.size() > scheme->prefix.size();
}

std::string type_label_of(std::string_view location)
{
    // Streams are tested first, so an address ending in ".mp3" is still labelled STREAM.
    if (common::names_stream(location) || is_address(location))
        return "STREAM";
    if (common::format_of(location) == common::SongFormat::Aiff)
        return "AIFF";
    std::string_view const extension = common::extension_of(location);
    // The extension includes its dot, so ".flac" gives "FLAC".
    return extension.empty() ? std::string {} : common::to_upper(extension.substr(1));
}

std::string display_name_of(std::string_view location)
{
    if (is_address(location) || common::names_stream(location))
        return std::string(address_name(location));
    std::string_view const name = common::file_name_of(location);
    return std::string(name.substr(0, name.size() - common::extension_of(name).size()));
}

bool has_audio_extension(std::string_view name)
{
    return common::format_of(name) != common::SongFormat::Unknown;
}

bool is_playable(std::string_view location)
{
    // Streams are accepted without any file check.
    if (common::names_stream(location))
        return true;
    std::error_code error;
    auto const path = to_fs_path(location);
    auto const status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status) || ::access(path.c_str(), R_OK) != 0)
        return false;
    // CD track files are exempt from the size limit.
    if (common::format_of(location) == common::SongFormat::CdTrack)
        return true;
    auto const size = std::filesystem::file_size(path, error);
    // The comparison is strict, so a file of exactly 1,024 bytes is refused.
    return !error && size > smallest_playable_size;
}

} // namespace velmora::playlist
