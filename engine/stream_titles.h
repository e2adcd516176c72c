#pragma once
// Stream titles in the metadata texts of internet radio.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::engine {

// The title in a metadata text: after "StreamTitle='" up to the closing "';" (a title may
// itself hold ";" or "'"), or the caption after "Caption : ". Nothing for any other text.
std::optional<std::string> title_from_metadata(std::string_view metadata);

} // namespace velmora::engine
