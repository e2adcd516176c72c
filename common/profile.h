#pragma once
// The INI profile store, with the semantics the player relies on from the Windows profile
// functions: sections and keys match without regard to case, the first match wins, reads
// take a default, writes create the file and the section, replace a value in place and keep
// every other line, comment and the order of the file. Writes go to a temporary file that is
// renamed over the original, so a concurrent reader never sees a half-written file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::common {

// One profile file held in memory: load it once, read many keys, write back when changed.
class ProfileFile {
public:
    // A missing, unreadable or binary file loads as empty (every read gives its default).
    static ProfileFile load(std::filesystem::path path);

    std::filesystem::path const& path() const { return m_path; }

    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // The value, or the default when absent; cut to buffer_size - 1 bytes on a character
    // boundary, as a caller buffer of that size would hold it.
    std::string read_string(std::string_view section, std::string_view key, std::string_view fallback = {},
        std::size_t buffer_size = 260) const;
    // Leading-digit parse with an optional sign ("12abc" -> 12, "abc" -> 0); absent -> fallback.
    int read_int(std::string_view section, std::string_view key, int fallback = 0) const;

    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    void write_string(std::string_view section, std::string_view key, std::string_view value);
    void write_int(std::string_view section, std::string_view key, int value);
    bool remove_key(std::string_view section, std::string_view key);

    // Writes the file (temporary file in the same folder, then rename). False on failure.
    bool save() const;

private:
    std::filesystem::path m_path;
    std::vector<std::string> m_lines; // the file's lines as they stand, without line breaks
    std::string m_line_break { "\n" };
};

// The Windows-style one-call functions, each reading (and for writes, rewriting) the file.
std::size_t get_profile_string(std::string_view section, std::string_view key, std::string_view fallback,
    char* buffer, std::size_t buffer_size, std::filesystem::path const& file);
std::string get_profile_string(std::string_view section, std::string_view key, std::string_view fallback,
    std::filesystem::path const& file, std::size_t buffer_size = 260);
int get_profile_int(std::string_view section, std::string_view key, int fallback, std::filesystem::path const& file);
bool write_profile_string(std::string_view section, std::string_view key, std::string_view value,
    std::filesystem::path const& file);

} // namespace velmora::common
