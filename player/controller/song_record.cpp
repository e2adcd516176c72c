#include "player/controller/song_record.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmora::controller {

namespace {

constexpr std::array<std::string_view, 5> stream_schemes { "HTTP://", "HTTPS://", "MMS://", "MMST://", "RTSP://" };

std::string_view extension_of(std::string_view path)
{
    auto const slash = common::find_last_character(path, '/');
    auto const name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto const dot = common::find_last_character(name, '.');
    return dot == std::string_view::npos ? std::string_view {} : name.substr(dot);
}

} // namespace

bool is_stream_address(std::string_view path)
{
    auto const upper = common::to_upper(path);
    for (auto scheme : stream_schemes)
        if (upper.find(scheme) != std::string::npos)
            return true;
    return false;
}

std::int32_t song_kind(std::string_view path)
{
    if (is_stream_address(path))
        return binding::SongKindStream;
    auto const extension = common::to_upper(extension_of(path));
    if (extension == ".OGG")
        return binding::SongKindOgg;
    if (extension == ".WAV")
        return binding::SongKindWav;
    if (extension == ".WMA")
        return binding::SongKindWma;
    if (extension == ".CDA")
        return binding::SongKindCda;
    return binding::SongKindMp3;
}

std::string display_name(std::string_view path)
{
    if (is_stream_address(path)) {
        auto rest = path.substr(path.find("://") + 3);
        auto const query = rest.find_first_of("?#");
        rest = rest.substr(0, query);
        auto const slash = common::find_last_character(rest, '/');
        if (slash != std::string_view::npos && slash + 1 < rest.size())
            return std::string(rest.substr(slash + 1));
        return std::string(rest.substr(0, common::find_character(rest, '/')));
    }
    auto const slash = common::find_last_character(path, '/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name.substr(0, name.size() - extension_of(name).size()));
}

SongRecord song_record_for(std::string_view path)
{
    SongRecord record {};
    set_field(record.path, path);
    auto const name = display_name(path);
    set_field(record.display_name, name);
    set_field(record.title, name);
    record.kind = song_kind(path);
    record.play_list_index = -1;
    return record;
}

bool is_playable_file(std::string const& path)
{
    if (common::to_upper(extension_of(path)) == ".CDA")
        return true;
    std::error_code error;
    auto const size = std::filesystem::file_size(path, error);
    if (error || size < smallest_playable_file)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace velmora::controller
