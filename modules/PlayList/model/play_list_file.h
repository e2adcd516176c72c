#pragma once
// Play-list files: M3U (extended or plain), M3U8 and PLS. Reading is forgiving of what other
// players write (any line break, a byte-order mark, UTF-16, CP949 paths, "\" separators,
// "file://" addresses, paths relative to the list's folder) and refuses what is not a play
// list at all (binary data, files over 16 MiB). Texts come out in the active code page.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::playlist {

enum class ListFormat {
    M3u, // text in the active code page
    M3u8, // UTF-8
    Pls,
};

struct ListItem {
    std::string location; // absolute path or stream address, in the active code page
    std::string title; // the list's own title for it, empty when none
    int length_seconds { 0 };

    friend bool operator==(ListItem const&, ListItem const&) = default;
};

struct ListContents {
    std::vector<ListItem> items;
    std::optional<std::size_t> current; // the kept list's current entry
    std::size_t skipped { 0 }; // entries that name nothing we can play (other schemes)
};

inline constexpr std::uintmax_t max_list_file_size = 16u << 20;
inline constexpr std::size_t max_list_items = 100'000;

// By extension (".m3u", ".m3u8", ".pls", any case); none for others.
std::optional<ListFormat> format_of(std::filesystem::path const&);

// Reads a play-list file of any of the formats (the text, not the name, tells PLS from M3U).
// The error says why ("... is 20 MiB, larger than a play list may be").
std::expected<ListContents, std::string> read_list(std::filesystem::path const&);
// The same from bytes already in memory; relative paths are taken from base_folder.
std::expected<ListContents, std::string> parse_list(std::string_view bytes, std::filesystem::path const& base_folder);

// The file's text. A current entry is kept as the comment "#VELMORA-CURRENT:<n>" (M3U only).
std::string format_list(std::span<ListItem const>, ListFormat, std::optional<std::size_t> current = std::nullopt);
// Writes the list crash-safely (a temporary file renamed over the old one).
std::expected<void, std::string> write_list(std::filesystem::path const&, std::span<ListItem const>, ListFormat,
    std::optional<std::size_t> current = std::nullopt);

} // namespace velmora::playlist
