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
#include <unordered_map>
#include <vector>

namespace velmora::common {

// One profile file held in memory: load it once, read many keys, write back when changed.
class ProfileFile {
public:
    // A missing, unreadable or binary file loads as empty (every read gives its default).
    // A file that is present but unusable (binary, unreadable, larger than max_file_size) is
    // never overwritten: save() then fails and leaves it as it is.
    static ProfileFile load(std::filesystem::path path);
    static constexpr std::size_t max_file_size = 64u << 20;
    // Profile text already in memory (a file inside a package, a test); path is where save() writes.
    static ProfileFile from_text(std::string_view text, std::filesystem::path path = {});

    std::filesystem::path const& path() const { return m_path; }

    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // The value, or the default when absent; cut to buffer_size - 1 bytes on a character
    // boundary, as a caller buffer of that size would hold it.
    std::string read_string(std::string_view section, std::string_view key, std::string_view fallback = {},
        std::size_t buffer_size = 260) const;
    // Leading-digit parse with an optional sign ("12abc" -> 12, "abc" -> 0, "+7" -> 7), saturated
    // at the int range; absent or empty -> fallback.
    int read_int(std::string_view section, std::string_view key, int fallback = 0) const;

    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Section and key names must not hold a line break, a section name no "]", a key no "=" and
    // not start with "[" or ";": such a write is ignored. Line breaks in a value
    // become spaces, so a value can never add lines to the file.
    void write_string(std::string_view section, std::string_view key, std::string_view value);
    void write_int(std::string_view section, std::string_view key, int value);
    bool remove_key(std::string_view section, std::string_view key);

    // The file's text as save() writes it.
    std::string text() const;
    // Writes the file (temporary file in the same folder, then rename). False on failure.
    bool save() const;

private:
    // One section as it stands in the file: its header line and the lines up to the next header,
    // each kept with its own line break so that untouched lines are written back byte for byte.
    struct Section {
        std::string header; // "[Name]\r\n"; empty for the lines before the first header
        std::string name;
        std::vector<std::string> lines;
        std::unordered_map<std::string, std::size_t> keys; // folded key -> first line holding it
    };

    void parse(std::string_view text);
    std::string_view content(std::string_view line) const; // the line without its break
    std::string_view line_break(std::string_view line) const;
    void index_keys(Section&) const;
    Section const* find_section(std::string_view name) const;
    Section& ensure_section(std::string_view name);
    std::string const* find_line(std::string_view section, std::string_view key) const;
    void terminate_last_line_of(Section&);

    std::filesystem::path m_path;
    std::string m_byte_order_mark;
    std::vector<Section> m_sections; // [0] holds the lines before the first section header
    std::unordered_map<std::string, std::size_t> m_section_index; // folded name -> first section
    std::string m_line_break { "\n" }; // of the file's first line: "\n", "\r\n" or a lone "\r"
    bool m_keep_original = false; // present but binary, unreadable or too large: never overwritten
};

// The Windows-style one-call functions, each reading (and for writes, rewriting) the file.
std::size_t get_profile_string(std::string_view section, std::string_view key, std::string_view fallback, char* buffer,
    std::size_t buffer_size, std::filesystem::path const& file);
std::string get_profile_string(std::string_view section, std::string_view key, std::string_view fallback,
    std::filesystem::path const& file, std::size_t buffer_size = 260);
int get_profile_int(std::string_view section, std::string_view key, int fallback, std::filesystem::path const& file);
bool write_profile_string(
    std::string_view section, std::string_view key, std::string_view value, std::filesystem::path const& file);

} // namespace velmora::common
