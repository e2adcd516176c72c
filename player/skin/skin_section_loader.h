#pragma once
// Reads the sections of a window-section file into a window's control list, for one reading
// pass with one colour theme. Images are loaded once per file and window: a later image that
// names a file already loaded borrows its bitmap. Bitmaps are recoloured by the theme as they
// are loaded; slider controls get their transparent sprite.
//
// The image root is the section file's folder's parent, so a skin keeps its section files in
// sub-folders ("/main/main.xml") and names images from the skin root ("/main/buttons.bmp").

#include "player/skin/skin_control.h"
#include "player/skin/skin_text_style.h"
#include "player/skin/theme.h"
#include "player/skin/xml_document.h"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::skin {

class SkinSectionLoader {
public:
    // double_density: also load "name@2x.bmp" beside each bitmap, for screens with a pixel
    // ratio above 1.
    SkinSectionLoader(int theme, ThemeValues, bool double_density = false);

    int theme() const { return m_theme; }
    ThemeValues theme_values() const { return m_values; }

    // Appends the controls of each listed section ("//Background", "//Controls" ...), in the
    // order of the list. A section named "//Etc" and a missing section add nothing; a file that
    // cannot be read adds nothing and gives the reason.
    std::expected<void, std::string> load_sections(
        std::string_view section_file, SkinControlList&, std::span<std::string_view const> sections);

    // Fills the style from the section's children (later ones overwrite earlier ones; reading
    // stops after the first child with a "write" attribute). Returns that attribute's value,
    // 0 when none.
    int load_text_style(std::string_view section_file, std::string_view section, SkinTextStyle&);

    // What went wrong on the way (bitmaps that could not be loaded, images beyond their
    // bitmap, paths leaving the skin); the skin still loads.
    std::vector<std::string> const& problems() const { return m_problems; }

    // The folder images of a section file are joined to: its path without the last two parts.
    static std::string image_root(std::string_view section_file);

private:
    XmlDocument const* open(std::string_view section_file, std::string* error);
    std::unique_ptr<SkinControl> read_control(XmlNode const&, std::string_view group);
    void read_images(XmlNode const&, SkinControl&);
    void remember_lenders(SkinControl const&);
    std::shared_ptr<platform::Bitmap const> load_bitmap(std::string const& path, std::string& file_name);
    ColorRef themed(ColorRef) const;

    int m_theme;
    ThemeValues m_values;
    bool m_double_density;
    std::string m_open_path;
    std::optional<XmlDocument> m_document;
    std::string m_root;
    std::unordered_map<std::string, SkinImage const*> m_lenders; // first image of each path
    std::int64_t m_pixels_loaded { 0 };
    std::vector<std::string> m_problems;
};

} // namespace velmora::skin
