#pragma once
// The skin description "dudive.xml": the skin's descriptive texts and the include table that
// names the window-section file of each window ("MAIN", "MAIN_MINI", "PLAYLIST" ...).

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::skin {

inline constexpr std::string_view description_file_name = "dudive.xml";

// Window-section names by include position, for descriptions that give none.
inline constexpr std::array<std::string_view, 12> builtin_section_names = { "MAIN", "PLAYLIST", "EQ", "MAIN_MINI",
    "MLB_BASE", "MLB_LIB", "MLB_ICAST", "MLB_LYRIC", "MLB_EDITOR", "MRQIX_LYRIC", "NOTICE", "MINIHOME" };

inline constexpr std::size_t include_capacity = 20;
inline constexpr std::size_t include_path_capacity = 520; // bytes with the terminating NUL
inline constexpr std::size_t include_name_capacity = 260;
inline constexpr std::size_t format_version_capacity = 10;

struct SkinInfo {
    std::string name;
    std::string version;
    std::string comment;
    std::string author;
    std::string homepage;
    std::string email;
    std::string char_image;
    std::string screenshot;
};

struct SkinInclude {
    std::string path; // skin folder + file; empty when the element had no usable file
    std::string name;
};

class SkinDescription {
public:
    // Reads folder + "/dudive.xml". On failure the include table stays empty and the error
    // says why ("dudive.xml has no <Email> element").
    std::expected<void, std::string> load(std::string_view folder);

    // The window-section file of a window: by position for format versions starting with "0",
    // by name otherwise. None when the table has no entry for it.
    std::optional<std::string> find_section_file(std::string_view section_name) const;

    std::string const& folder() const { return m_folder; }
    SkinInfo const& info() const { return m_info; }
    std::string const& format_version() const { return m_format_version; }
    int include_count() const { return m_include_count; }
    std::vector<SkinInclude> const& includes() const { return m_includes; }
    // What was refused or left out while reading (includes beyond 20, files climbing out).
    std::vector<std::string> const& problems() const { return m_problems; }

private:
    std::string m_folder;
    SkinInfo m_info;
    std::string m_format_version;
    int m_include_count { 0 };
    std::vector<SkinInclude> m_includes;
    std::vector<std::string> m_problems;
};

} // namespace velmora::skin
