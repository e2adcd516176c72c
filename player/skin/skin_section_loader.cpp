/*
 * Turns the XML sections of a window-section file into SkinControls appended to a control list,
 * loading, recolouring and sharing their bitmaps along the way. open caches the parsed document of
 * the last file, so load_sections and load_text_style on the same file parse it once. For each
 * control, read_control reads its geometry, and read_images finds a bitmap: first from the
 * window's lenders map (the first image seen for each path), then from an earlier image of the
 * same control, and otherwise through load_bitmap. load_bitmap keeps every path inside the image
 * root, counts pixels against one budget for the loader's whole life, and adds the @2x bitmap
 * beside the 1x one. Nothing fails the load except an unreadable file; everything else goes to the
 * problems list.
 */
#include "player/skin/skin_section_loader.h"

#include "common/codepage.h"
#include "common/text_format.h"
#include "player/skin/skin_paths.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

namespace velmora::skin {

namespace {

// Pixels one reading pass may load; a skin that names more is refused the rest.
constexpr std::int64_t pixel_budget = 32 * 1024 * 1024;

// A missing attribute or "none" gives platform::magenta; any other value is parsed as a number and
// taken as the colour.
ColorRef read_mask_color(XmlNode const& element)
{
    auto value = element.attribute("mask_rgb");
    if (!value || *value == "none")
        return platform::magenta;
    return static_cast<ColorRef>(parse_int(*value));
}

// Positions and sizes are kept within the largest bitmap a skin may hold, so that sums and
// products of them (a rectangle's far edge, a row of spectrum bars) cannot overflow.
int geometry(XmlNode const& element, std::string_view name, int fallback)
{
    // A skin value of, say, one million is clamped to max_dimension, and its negative counterpart
    // to minus max_dimension.
    return std::clamp(
        element.int_attribute(name, fallback), -platform::Dib::max_dimension, platform::Dib::max_dimension);
}

std::string double_density_name(std::string const& path)
{
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + "@2x";
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

} // namespace

SkinSectionLoader::SkinSectionLoader(int theme, ThemeValues values, bool double_density)
    : m_theme(theme)
    , m_values(values)
    , m_double_density(double_density)
{ }

// "/skin/main/main.xml" loses "/main.xml" and then "/main", giving "/skin". "main/main.xml" runs
// out of slashes on the second pass and gives an empty root.
std::string SkinSectionLoader::image_root(std::string_view section_file)
{
    std::string root(section_file);
    for (int part = 0; part < 2; ++part) {
        auto slash = common::find_last_character(root, '/');
        if (slash == std::string::npos)
            return {};
        root.resize(slash);
    }
    return root;
}

// Only the last file is cached. On a miss the old document is dropped before the load, so a failed
// load leaves no document and the next call on the same path tries again.
XmlDocument const* SkinSectionLoader::open(std::string_view section_file, std::string* error)
{
    if (m_document && m_open_path == section_file)
        return &*m_document;
    m_document.reset();
    m_open_path = std::string(section_file);
    auto document = XmlDocument::load(to_fs_path(section_file));
    if (!document) {
        if (error)
            *error = document.error();
        return nullptr;
    }
    m_document.emplace(std::move(*document));
    return &*m_document;
}

ColorRef SkinSectionLoader::themed(ColorRef color) const
{
    // A negative theme leaves colours as the skin gives them.
    return m_theme >= 0 ? apply_theme(color, m_theme, m_values.value1, m_values.value2) : color;
}

std::expected<void, std::string> SkinSectionLoader::load_sections(
    std::string_view section_file, SkinControlList& list, std::span<std::string_view const> sections)
{
    std::string error;
    auto const* document = open(section_file, &error);
    if (!document) {
        m_problems.push_back(error);
        return std::unexpected(error);
    }
    // Lenders are rebuilt on each call from the controls already in the list, so images loaded by
    // an earlier call on the same list are shared as well.
    m_root = image_root(section_file);
    m_lenders.clear();
    for (auto const& control : list)
        remember_lenders(*control);
    for (auto section : sections) {
        // "//Controls" becomes the group "Controls"; a name without the slashes is used as it
        // stands.
        std::string_view group = section.starts_with("//") ? section.substr(2) : section;
        if (group == "Etc")
            continue;
        auto element = document->select_single(section);
        if (!element)
            continue;
        for (auto const& child : element.children())
            remember_lenders(list.append(read_control(child, group)));
    }
    return {};
}

void SkinSectionLoader::remember_lenders(SkinControl const& control)
{
    // try_emplace keeps the first image of each path, so a later image with the same path never
    // replaces a lender.
    for (auto const& image : control.images)
        m_lenders.try_emplace(image.path, &image);
}

std::unique_ptr<SkinControl> SkinSectionLoader::read_control(XmlNode const& element, std::string_view group)
{
    auto control = std::make_unique<SkinControl>();
    control->group = std::string(group);
    control->name = element.attribute_or("name", "");
    control->xpos = geometry(element, "xpos", 0);
    control->ypos = geometry(element, "ypos", 0);
    control->width = geometry(element, "width", 0);
    control->height = geometry(element, "height", 0);
    // isvariable is not clamped, and its two low bits are read separately: 1 anchors x, 2 anchors
    // y, and 3 anchors both.
    control->isvariable = element.int_attribute("isvariable", 0);
    control->tooltip = element.attribute_or("tooltip", "");
    control->thumbwidth = geometry(element, "thumbwidth", 0);
    control->thumbheight = geometry(element, "thumbheight", 0);
    control->distance = geometry(element, "distance", 0);
    control->widthcount = geometry(element, "widthcount", 0);
    control->heightcount = geometry(element, "heightcount", 0);
    control->startoffset = geometry(element, "startoffset", offset_not_given);
    if (control->isvariable == 1 || control->isvariable == 3)
        control->anchor_x = control->xpos;
    if (control->isvariable == 2 || control->isvariable == 3)
        control->anchor_y = control->ypos;
    read_images(element, *control);
    // A Slider control's sprite is cut from its first image at that image's x and y, sized by the
    // control's own width and height, with that image's mask colour.
    if (group == "Slider") {
        auto const* first = control->image(0);
        if (first && first->bitmap)
            control->sprite = std::make_unique<platform::MaskedSprite>(*first->bitmap,
                Rect::from_size(first->x, first->y, control->width, control->height), first->mask_color);
    }
    return control;
}

void SkinSectionLoader::read_images(XmlNode const& element, SkinControl& control)
{
    // Indices are kept rather than pointers because push_back on control.images may move the
    // images already read.
    std::unordered_map<std::string, std::size_t> own_images;
    for (auto const& child : element.children()) {
        SkinImage image;
        image.mask_color = read_mask_color(child);
        image.id = child.attribute_or("id", "");
        image.path = child.attribute_or("path", "");
        image.folder = m_root;
        image.state_label = child.attribute_or("state", "");
        image.x = geometry(child, "x", 0);
        image.y = geometry(child, "y", 0);
        image.img_width = geometry(child, "img_width", 0);
        image.img_height = geometry(child, "img_height", 0);
        image.theme = m_theme;
        image.theme_value1 = m_values.value1;
        image.theme_value2 = m_values.value2;

        // The first image of the window with the same path lends its bitmap; failing that, an
        // earlier image of this control does.
        SkinImage const* lender = nullptr;
        // Other controls' images take precedence over this control's own earlier images.
        if (auto found = m_lenders.find(image.path); found != m_lenders.end())
            lender = found->second;
        else if (auto own = own_images.find(image.path); own != own_images.end())
            lender = &control.images[own->second];
        if (lender) {
            image.bitmap = lender->bitmap;
            image.shared = true;
            image.file_name = lender->file_name;
        } else if (control.images.empty()) {
            image.bitmap = load_bitmap(image.path, image.file_name);
        }
        // An image's source rectangle is checked against its bitmap only when both image sizes are
        // positive. One that reaches outside is still kept, and a problem is noted.
        if (image.bitmap && image.img_width > 0 && image.img_height > 0) {
            Rect inside { 0, 0, image.bitmap->width(), image.bitmap->height() };
            if (image.source().intersected(inside) != image.source())
                m_problems.push_back(common::printf_string("%s: image %zu of %s reaches past its %d x %d bitmap %s",
                    m_open_path.c_str(), control.images.size(), control.name.c_str(), image.bitmap->width(),
                    image.bitmap->height(), image.path.c_str()));
        }
        // try_emplace keeps the index of the first image with each path.
        own_images.try_emplace(image.path, control.images.size());
        control.images.push_back(std::move(image));
    }
}

std::shared_ptr<platform::Bitmap const> SkinSectionLoader::load_bitmap(std::string const& path, std::string& file_name)
{
    // file_name is set even when nothing is loaded, so the image still names the file it wanted.
    file_name = m_root + path;
    if (path.empty())
        return nullptr;
    // A path leaving the skin folder is refused before any file is touched.
    if (climbs_out(path)) {
        m_problems.push_back(
            common::printf_string("%s: image path %s leaves the skin folder", m_open_path.c_str(), path.c_str()));
        return nullptr;
    }
    std::string slashed = to_slashes(path);
    std::filesystem::path file = to_fs_path(m_root + slashed);
    std::error_code error;
    // A case-insensitive search runs only when the exact file is missing and the path starts with
    // a slash.
    if (!std::filesystem::exists(file, error) && slashed.starts_with('/'))
        file = find_ignoring_case(to_fs_path(m_root), slashed);
    auto dib = platform::Dib::load(file);
    if (!dib) {
        m_problems.push_back(dib.error());
        return nullptr;
    }
    // The product is taken in 64 bits. The budget is 32 × 1024 × 1024 = 33,554,432 pixels; two
    // 4096 × 4096 bitmaps (16,777,216 each) fill it exactly, and any further bitmap is refused.
    // @2x bitmaps are not counted.
    std::int64_t pixels = static_cast<std::int64_t>(dib->width()) * dib->height();
    if (m_pixels_loaded + pixels > pixel_budget) {
        m_problems.push_back(common::printf_string("%s: the skin's bitmaps exceed %lld pixels; not loaded",
            path.c_str(), static_cast<long long>(pixel_budget)));
        return nullptr;
    }
    m_pixels_loaded += pixels;
    // Recolouring happens once here, before the bitmap is shared, so every borrower sees the
    // themed pixels.
    recolor(*dib, m_theme, m_values);
    std::optional<platform::Dib> double_density;
    // A missing @2x file is not a problem. One that exists but fails to load is noted, and the 1x
    // bitmap is still returned.
    if (m_double_density) {
        std::filesystem::path file_2x = to_fs_path(double_density_name(from_fs_path(file)));
        if (std::filesystem::exists(file_2x, error)) {
            if (auto loaded = platform::Dib::load(file_2x)) {
                recolor(*loaded, m_theme, m_values);
                double_density = std::move(*loaded);
            } else {
                m_problems.push_back(loaded.error());
            }
        }
    }
    return std::make_shared<platform::Bitmap const>(std::move(*dib), std::move(double_density));
}

// A missing file adds a problem and returns 0, while a missing section returns 0 silently. Either
// way the style keeps whatever it held.
int SkinSectionLoader::load_text_style(std::string_view section_file, std::string_view section, SkinTextStyle& style)
{
    std::string error;
    auto const* document = open(section_file, &error);
    if (!document) {
        m_problems.push_back(error);
        return 0;
    }
    auto element = document->select_single(section);
    if (!element)
        return 0;
    struct ColorAttribute {
        char const* name;
        ColorRef SkinTextStyle::*field;
    };
    static constexpr ColorAttribute colors[] = {
        { "Bgcolor", &SkinTextStyle::background_color },
        { "Fgcolor", &SkinTextStyle::foreground_color },
        { "FontNmcolor", &SkinTextStyle::normal_color },
        { "FontHighcolor", &SkinTextStyle::highlight_color },
        { "FontPlaycolor", &SkinTextStyle::playing_color },
    };
    for (auto const& child : element.children()) {
        for (auto const& color : colors)
            if (auto value = child.attribute(color.name))
                style.*color.field = themed(static_cast<ColorRef>(parse_int(*value)));
        if (auto face = child.attribute("name"))
            style.font_face = face->substr(0, common::cut_length(*face, font_face_capacity - 1));
        if (child.attribute("height"))
            style.height = geometry(child, "height", style.height);
        if (auto weight = child.attribute("weight"))
            style.weight = parse_int(*weight);
        // Returning here means children after the first "write" attribute are never read.
        if (auto write = child.attribute("write"))
            return parse_int(*write);
    }
    return 0;
}

} // namespace velmora::skin
