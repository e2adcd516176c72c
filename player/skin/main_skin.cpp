#include "player/skin/main_skin.h"

#include "common/codepage.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/window_ops.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/skin_text_style.h"
#include "player/skin/window_face.h"

#include <algorithm>
#include <array>

namespace velmora::skin {
namespace {

constexpr int text_message_box_caption = 224;
constexpr int text_skin_package_failed = 227;
constexpr int text_skin_description_failed = 228;
constexpr int volume_cells = 255;

constexpr std::array<std::string_view, 5> late_sections = { "//Controls", "//InfoText", "//Time", "//Vis", "//Menu" };
constexpr std::string_view first_sections[] = { "//Background", "//Status", "//Slider" };

} // namespace

MainSkin::MainSkin(MainSkinContext context, SkinUnpacker& unpacker)
    : m_context(std::move(context))
    , m_unpacker(unpacker)
    , m_description(std::make_unique<SkinDescription>())
    , m_controls(std::make_unique<SkinControlList>())
{ }

void MainSkin::set_busy(bool busy)
{
    m_busy = busy;
    platform::set_window_cursor(m_context.window, busy ? platform::CursorShape::Wait : platform::CursorShape::Arrow);
}

void MainSkin::say(int language_index, std::string_view fallback, std::string_view reason) const
{
    std::string text = m_context.language ? m_context.language->text(language_index) : std::string();
    // The language files carry these texts; without one the player still says what happened.
    if (text.empty() || text == common::missing_language_text)
        text = common::from_utf8(fallback);
    if (!reason.empty())
        text += "\n\n" + std::string(reason);
    std::string caption = m_context.language ? m_context.language->text(text_message_box_caption) : "Velmora";
    platform::message_box(m_context.window, text, caption, platform::MbOk | platform::MbIconWarning);
}

void MainSkin::set_up_volume(SkinControlList& list, int volume)
{
    auto* back = list.find("VOL_BACK");
    auto* thumb = list.find("VOL_THUMB");
    if (!back || !thumb) {
        m_volume.clear();
        return;
    }
    m_volume.setup(*back, *thumb, volume_cells);
    Rect place = m_volume.thumb_rect_for(std::clamp(volume, 1, volume_cells) - 1);
    thumb->move_to(place.left, place.top);
}

bool MainSkin::shape_window(SkinControlList const& list)
{
    auto* face = list.find("MAIN", "Background");
    auto const* image = face ? face->image(0) : nullptr;
    if (!image || !image->bitmap)
        return false;
    return WindowRegionBuilder::apply(m_context.window, *image, platform::magenta, WindowRegionBuilder::Keep::TopLeft);
}

MainSkin::Result MainSkin::pick(std::string_view menu_text, int volume, bool playing)
{
    return run(std::string(menu_text) + std::string(skin_extension), theme_none, volume, playing, false);
}

MainSkin::Result MainSkin::apply(int theme, int volume, bool playing)
{
    return run(m_current_name.empty() ? std::nullopt : std::optional(m_current_name), theme, volume, playing, false);
}

MainSkin::Result MainSkin::start_up(int theme, int volume)
{
    return run(std::nullopt, theme, volume, false, true);
}

MainSkin::Result MainSkin::run(std::optional<std::string> picked, int theme, int volume, bool playing, bool at_start_up)
{
    set_busy(true);
    std::string previous_name = m_current_name;
    // A theme reads the unpacked folder again; at start-up nothing is unpacked yet, whatever
    // theme the player ended with.
    if (theme < 0 || at_start_up) {
        auto resolved = resolve_skin_file(picked, *m_context.registry, m_context.program_directory);
        m_current_name = resolved.name;
        if (resolved.path.empty() || !m_unpacker.unpack(resolved.path)) {
            m_current_name = previous_name;
            say(text_skin_package_failed, "스킨 파일을 열 수 없습니다. The skin package could not be opened.",
                resolved.path.empty() ? "" : common::from_utf8(resolved.path.string()));
            set_busy(false);
            return Result::UnpackFailed;
        }
    }
    auto values = theme_values(
        theme, common::ProfileFile::load(m_context.program_directory / theme_file_name), *m_context.registry);
    if (m_hooks.load_tooltips)
        m_hooks.load_tooltips();

    auto description = std::make_unique<SkinDescription>();
    if (auto loaded = description->load(m_unpacker.skin_dir()); !loaded)
        say(text_skin_description_failed,
            "스킨 설명 파일(dudive.xml)을 읽을 수 없습니다. The skin description could not be read.", loaded.error());

    SkinSectionLoader loader(theme, values, m_context.double_density);
    auto list = std::make_unique<SkinControlList>();
    auto main_file = description->find_section_file("MAIN");
    if (main_file) {
        loader.load_sections(*main_file, *list, first_sections);
        // At start-up too: a skin chosen while the player was not running (or a text style
        // left by another skin) must not keep the previous skin's colours on this one.
        if (m_context.settings) {
            SkinTextStyle style;
            loader.load_text_style(*main_file, "//MainInfo", style);
            write_text_style(style, *m_context.settings);
        }
    }
    set_up_volume(*list, volume);
    // A skin without a face cannot be shown: the window keeps the skin it has. Its files are
    // gone from the skin folder, so it reads nothing more from there.
    if (!shape_window(*list)) {
        std::ranges::fill(m_read, true);
        set_busy(false);
        return Result::NotApplied;
    }

    std::ranges::fill(m_read, false);
    if (!at_start_up && main_file) {
        loader.load_sections(*main_file, *list, late_sections);
        std::ranges::fill(m_read, true);
    }
    bool pause_was_visible = m_pair.is_pair() && m_pair.pause_visible();
    m_pair.setup(*list, playing ? std::optional(pause_was_visible) : std::nullopt);
    // The new list goes in whole; the previous one goes at the end of the sequence.
    auto previous_list = std::exchange(m_controls, std::move(list));
    m_description = std::move(description);
    m_theme = theme;
    m_values = values;
    if (m_hooks.skin_applied)
        m_hooks.skin_applied(*m_description, m_theme);
    if (auto* thumb = m_controls->find("PLAYBAR_THUMB"))
        thumb->hide();
    m_seek.clear();
    if (m_hooks.finished)
        m_hooks.finished();
    previous_list.reset();
    set_busy(false);
    m_context.registry->write(skin_file_value, m_current_name);
    return Result::Applied;
}

void MainSkin::ensure(LateSection section)
{
    auto index = static_cast<std::size_t>(section);
    if (m_read[index])
        return;
    m_read[index] = true;
    auto main_file = m_description->find_section_file("MAIN");
    if (!main_file)
        return;
    SkinSectionLoader loader(m_theme, m_values, m_context.double_density);
    loader.load_sections(*main_file, *m_controls, std::span(&late_sections[index], 1));
    // A song may have started before the buttons were read (a player starting in mini mode).
    if (section == LateSection::Controls)
        m_pair.setup(*m_controls, m_pair.pause_visible());
}

} // namespace velmora::skin
