/*
 * Pulls a title out of internet-radio metadata. A StreamTitle key is tried before a Caption key.
 */
#include "engine/stream_titles.h"

#include "common/codepage.h"

namespace velmora::engine {

std::optional<std::string> title_from_metadata(std::string_view metadata)
{
    constexpr std::string_view title_key = "StreamTitle='";
    if (auto at = common::find_text(metadata, title_key); at != std::string_view::npos) {
        auto rest = metadata.substr(at + title_key.size());
        auto end = common::find_text(rest, "';");
        if (end == std::string_view::npos)
            end = common::find_last_character(rest, '\'');
        if (end == std::string_view::npos)
            end = rest.size();
        return std::string(rest.substr(0, end));
    }
    constexpr std::string_view caption_key = "Caption : ";
    if (auto at = common::find_text(metadata, caption_key); at != std::string_view::npos)
        return std::string(metadata.substr(at + caption_key.size()));
    return std::nullopt;
}

} // namespace velmora::engine
