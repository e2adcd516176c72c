/*
 * Parses "dudive.xml" into the skin's descriptive texts, its format version, and an include table
 * of up to include_capacity entries, each resolved to a path under the skin folder. load resets
 * the whole object first, so a reload keeps nothing from an earlier skin. find_section_file then
 * maps a window name to its file path, by position or by name depending on the format version read
 * in load.
 */
#include "player/skin/skin_description.h"

#include "common/codepage.h"
#include "common/text_format.h"
#include "player/skin/skin_paths.h"
#include "player/skin/xml_document.h"

namespace velmora::skin {

namespace {

// Keeps the text within capacity - 1 bytes, the room a buffer of that capacity has besides its
// NUL. common::cut_length chooses the exact cut.
std::string cut(std::string_view text, std::size_t capacity)
{
    return std::string(text.substr(0, common::cut_length(text, capacity - 1)));
}

} // namespace

std::expected<void, std::string> SkinDescription::load(std::string_view folder)
{
    *this = {};
    m_folder = std::string(folder);
    auto document = XmlDocument::load(to_fs_path(m_folder + "/" + std::string(description_file_name)));
    if (!document)
        return std::unexpected(document.error());

    auto root = document->select_single("//DUDIVE");
    if (!root)
        return std::unexpected("dudive.xml has no <DUDIVE> element");
    // A missing Version attribute gives an empty version, which then selects lookup by name.
    m_format_version = cut(root.attribute_or("Version", ""), format_version_capacity);

    struct Text {
        char const* element;
        std::string SkinInfo::*field;
        bool required;
    };
    // Homepage and CharImage are the only optional elements; the first required element that is
    // missing, in this order, ends the load.
    static constexpr Text texts[] = {
        { "Name", &SkinInfo::name, true },
        { "Version", &SkinInfo::version, true },
        { "Comment", &SkinInfo::comment, true },
        { "Author", &SkinInfo::author, true },
        { "Homepage", &SkinInfo::homepage, false },
        { "Email", &SkinInfo::email, true },
        { "CharImage", &SkinInfo::char_image, false },
        { "Screenshot", &SkinInfo::screenshot, true },
    };
    for (auto const& text : texts) {
        auto node = document->select_single(std::string("//") + text.element);
        if (!node && text.required)
            return std::unexpected(common::printf_string("dudive.xml has no <%s> element", text.element));
        if (node)
            m_info.*text.field = node.text();
    }
    if (!document->select_single("//ChildList"))
        return std::unexpected("dudive.xml has no <ChildList> element");

    auto elements = document->select_all("//Include");
    // More than include_capacity includes is recorded as a problem, not a load error; the extra
    // includes are dropped.
    if (elements.size() > include_capacity)
        m_problems.push_back(common::printf_string(
            "%zu <Include> elements; only the first %zu are read", elements.size(), include_capacity));
    for (std::size_t position = 0; position < elements.size() && position < include_capacity; ++position) {
        auto const& element = elements[position];
        SkinInclude include;
        // Without a name attribute, the name comes from the include's position, and is empty past
        // the 12 built-in names.
        if (auto name = element.attribute("name"))
            include.name = cut(*name, include_name_capacity);
        else if (position < builtin_section_names.size())
            include.name = std::string(builtin_section_names[position]);
        if (auto file = element.attribute("file")) {
            // A file with a ".." component is refused, but the include is still stored with an
            // empty path so the positions of later includes do not shift.
            if (climbs_out(*file)) {
                m_problems.push_back(common::printf_string(
                    "<Include> \"%s\" names a file outside the skin: %s", include.name.c_str(), file->c_str()));
            } else {
                // Folder and file are joined with no separator added. For example, folder "/s" and
                // file "\Main\main.xml" give "/s/Main/main.xml".
                include.path = cut(m_folder + to_slashes(*file), include_path_capacity);
                // Only includes with an accepted file are counted.
                ++m_include_count;
            }
        }
        m_includes.push_back(std::move(include));
    }
    return {};
}

std::optional<std::string> SkinDescription::find_section_file(std::string_view section_name) const
{
    bool by_position = m_format_version.starts_with('0');
    for (std::size_t position = 0; position < m_includes.size(); ++position) {
        auto const& include = m_includes[position];
        // Includes without a path never match, so a refused file cannot be returned.
        if (include.path.empty())
            continue;
        // For version "0.9", "EQ" matches only the include at position 2, whatever its name
        // attribute says.
        bool matches = by_position
            ? position < builtin_section_names.size() && section_name == builtin_section_names[position]
            : section_name == include.name;
        if (matches)
            return include.path;
    }
    return std::nullopt;
}

} // namespace velmora::skin
