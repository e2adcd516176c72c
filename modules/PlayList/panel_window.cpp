/*
 * Hosts the play list panel's window: its creation, docking, skin, message routing, painting and
 * the actions asked for by buttons, keys and menus. create() builds the window through LivePanels,
 * then the prompts, logic, skin, columns, position and drop target, and starts the logic last.
 * on_message sends pointer and key messages to the input handlers. Other messages go to
 * PanelLogic, and its answer is returned. m_focus and m_anchor are row indices that list_changed
 * pulls back into range after the list shrinks.
 */
#include "modules/PlayList/panel_window.h"

#include "common/messages.h"
#include "common/trace.h"
#include "modules/PlayList/play_list_rows.h"
#include "modules/panel/live_panels.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/skin/marquee_text.h"

#include <algorithm>
#include <vector>

namespace velmora::playlist {

namespace msg = velmora::messages;

namespace {

// The panels alive in this module, each until its window is destroyed.
// The file command a menu entry stands for.
unsigned file_command_of(MenuAction action)
{
    // Any action not listed, AddFiles included, maps to the add-files command.
    switch (action) {
    case MenuAction::AddFolder:
        return msg::PanelAddFolder;
    case MenuAction::AddAddress:
        return msg::PanelAddAddress;
    case MenuAction::OpenList:
        return msg::PanelOpenList;
    case MenuAction::SaveList:
        return msg::PanelSaveList;
    default:
        return msg::PanelAddFiles;
    }
}

} // namespace

PanelWindow::PanelWindow() = default;

PanelWindow::~PanelWindow() = default;

PanelWindow* PanelWindow::create(binding::PanelHostBlock* host, int left, int top)
{
    // If the window cannot be made, the unique_ptr frees the object and null is returned. The
    // prompts need the window handle, and the skin is applied before place() so the docked size is
    // the skin's. Only after the logic starts does LivePanels take ownership.
    auto panel = std::unique_ptr<PanelWindow>(new PanelWindow);
    PanelWindow* self = panel.get();
    self->m_window = panel::LivePanels<PanelWindow>::make_window(
        self, &PanelWindow::on_message, panel_class, binding::play_list_caption, host);
    if (!self->m_window)
        return nullptr;
    self->m_prompts = PanelPrompts(self->m_window);
    self->m_logic = std::make_unique<PanelLogic>(*self);
    self->apply_skin(panel::PanelSkin::installed(panel_look));
    self->m_view.set_columns(shown_columns(settings::ColumnTable::defaults()));
    self->place(host, left, top);
    self->m_drop_target = std::make_unique<DropTarget>(self->m_window);
    self->m_logic->start(self->m_window, host);
    return panel::LivePanels<PanelWindow>::keep(std::move(panel));
}

void PanelWindow::place(binding::PanelHostBlock const* host, int left, int top)
{
    platform::Size const size = m_skin.size();
    // With a host, the panel docks under the main window with their left edges lined up. For
    // example, a main window with left 100 and bottom 400 puts the panel at (100, 400). With no
    // host, or an empty main rectangle, the given left and top are used.
    platform::Rect const main = host ? platform::window_rect(host->main_window) : platform::Rect {};
    // Docked below the main window, left edges aligned; the main window keeps it there.
    platform::Point const at
        = main.is_empty() ? platform::Point { left, top } : platform::Point { main.left, main.bottom };
    platform::move_window(m_window, platform::Rect::from_size(at.x, at.y, size.width, size.height));
}

void PanelWindow::apply_skin(panel::PanelSkin skin)
{
    // The button set is cleared before the skin is replaced because it refers to the old skin's
    // controls.
    m_buttons.reset(); // it refers to the old skin's controls
    m_skin = std::move(skin);
    m_buttons.emplace(m_skin.controls(), std::initializer_list<std::string_view> { "Controls" });
    m_view.set_area(m_skin.list_area());
    m_view.set_font(m_skin.font());
    // A font the user chose is applied again after the skin's font, so the choice survives a skin
    // change.
    if (m_chosen_font)
        take_font(*m_chosen_font);
    platform::Rect const now = platform::window_rect(m_window);
    platform::Size const size = m_skin.size();
    // The window keeps its top-left corner and takes the new size. A skinned face also clips the
    // window to its region, while the plain look uses an empty region.
    platform::move_window(m_window, platform::Rect::from_size(now.left, now.top, size.width, size.height));
    platform::set_window_region(m_window, m_skin.skinned() ? m_skin.face().region() : platform::Region {}, true);
    platform::invalidate_window(m_window);
}

platform::LResult PanelWindow::on_message(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    platform::Point const point = platform::point_from_lparam(lparam);
    switch (message) {
    case msg::Paint:
        if (wparam)
            paint(*reinterpret_cast<platform::DrawingSurface*>(wparam));
        return 0;
    case msg::MouseMove:
        pointer_move(point.x, point.y);
        return 0;
    case msg::LeftButtonDown:
        pointer_down(point.x, point.y, static_cast<unsigned>(wparam));
        return 0;
    case msg::LeftButtonUp:
        pointer_up(point.x, point.y);
        return 0;
    case msg::LeftButtonDoubleClick:
        double_click(point.x, point.y);
        return 0;
    case msg::RightButtonUp:
        context_menu(point.x, point.y);
        return 0;
    case msg::MouseWheel:
        // The wheel delta sits in the upper 16 bits of wparam as a signed value. Holding Shift
        // makes the scroll horizontal.
        wheel(static_cast<std::int16_t>(wparam >> 16), (wparam & platform::MouseShift) != 0);
        return 0;
    case msg::MouseLeave:
        // Leaving the window cancels the buttons' state only when no gesture is running. A drag,
        // resize or scroll that goes outside the window keeps going.
        if (m_gesture == Gesture::None && m_buttons)
            m_buttons->cancel();
        platform::invalidate_window(m_window);
        return 0;
    case msg::KeyDown:
        key_down(static_cast<unsigned>(wparam));
        return 0;
    case msg::Close:
        close();
        return 0;
    case msg::DropFiles:
        if (lparam)
            dropped(*reinterpret_cast<DroppedFiles const*>(lparam));
        return 0;
    case msg::PanelPlayListFont:
        if (auto const* record = reinterpret_cast<settings::Settings const*>(lparam))
            take_font(record->fonts.play_list);
        // Returns 1 to report the font message as handled.
        return 1;
    case msg::PanelSettingsChanged:
        // Takes the font only when the user has chosen one. The settings change is then passed to
        // the logic as well, and its answer is returned.
        if (auto const* record = reinterpret_cast<settings::Settings const*>(lparam);
            record && record->fonts.play_list_chosen)
            take_font(record->fonts.play_list);
        return m_logic ? m_logic->handle(message, wparam, lparam).value_or(0) : 0;
    case msg::PanelSkinChanged:
        if (!lparam)
            return 0;
        // wparam carries the colour theme to build the new skin in.
        apply_skin(panel::PanelSkin::from(
            panel_look, *reinterpret_cast<skin::SkinDescription const*>(lparam), static_cast<int>(wparam)));
        return 1;
    case msg::Destroy:
        // The drop target goes before the logic, while the window still exists.
        m_drop_target.reset();
        m_logic.reset(); // writes the list when it changed
        return 0;
    default:
        if (m_logic)
            if (auto const answer = m_logic->handle(message, wparam, lparam))
                return *answer;
        return 0;
    }
}

void PanelWindow::paint(platform::DrawingSurface& surface)
{
    // Paints the face first, then the buttons, then the rows on top. The insertion mark shows only
    // while a drag is running.
    m_skin.paint_face(surface);
    if (m_buttons)
        m_buttons->paint(surface);
    if (m_logic)
        m_view.paint(surface, PlayListRows(m_logic->list(), m_logic->title_mode()), shown_style(),
            { m_focus, m_gesture == Gesture::Dragging ? m_insertion : std::nullopt });
}

// The chosen face and size replace the skin's, and so do the text colours chosen (normal, selected,
// playing); a colour left to the skin stays the skin's.
void PanelWindow::take_font(settings::FontRecord const& chosen)
{
    // The choice is kept so apply_skin can apply it again. The font changes only when the face is
    // named and the height is positive; otherwise the current font stays.
    m_chosen_font = chosen;
    if (!chosen.face.empty() && chosen.height > 0)
        m_view.set_font(skin::make_font(chosen.face, chosen.height, chosen.weight));
    platform::invalidate_window(m_window);
}

skin::SkinTextStyle PanelWindow::shown_style() const
{
    skin::SkinTextStyle style = m_skin.style();
    if (m_chosen_font) {
        // A colour equal to skin_colour means "use the skin's", so it leaves the skin's colour in
        // place.
        auto take = [](platform::ColorRef& into, std::uint32_t chosen) {
            if (chosen != settings::skin_colour)
                into = chosen;
        };
        take(style.normal_color, m_chosen_font->colours[0]);
        take(style.highlight_color, m_chosen_font->colours[1]);
        take(style.playing_color, m_chosen_font->colours[2]);
    }
    return style;
}

void PanelWindow::list_changed()
{
    if (!m_logic)
        return;
    std::size_t const size = m_logic->list().size();
    // After the list shrinks, focus moves to the last row, or is cleared when the list is empty.
    // For example, shrinking from 10 rows to 4 with focus on 7 gives focus 3. An anchor out of
    // range is dropped.
    if (m_focus && *m_focus >= size)
        m_focus = size ? std::optional<std::size_t>(size - 1) : std::nullopt;
    if (m_anchor && *m_anchor >= size)
        m_anchor.reset();
    // Scrolling by 0 pulls the first shown row back into range for the new size.
    m_view.scroll_by(0, size);
    platform::invalidate_window(m_window, m_view.area());
}

void PanelWindow::reveal(std::size_t index)
{
    if (!m_logic)
        return;
    m_view.reveal(index, m_logic->list().size());
    platform::invalidate_window(m_window, m_view.area());
}

void PanelWindow::settings_changed(settings::Settings const& settings)
{
    // Rebuilds the shown columns from the new column table.
    m_view.set_columns(shown_columns(settings.columns));
    platform::invalidate_window(m_window, m_view.area());
    // Only the first settings call can show the window, and only when the settings say the list is
    // shown. The flag is set on that first call either way, so later changes never show it.
    if (!std::exchange(m_shown_once, true) && settings.playlist_shown)
        platform::set_window_visible(m_window, true);
}

void PanelWindow::close()
{
    // The main window shows and hides the panel (and its button says which); when it does not
    // answer, the panel hides itself.
    auto const* host = m_logic ? m_logic->host() : nullptr;
    // The main window is asked to toggle the panel. The panel then hides itself if it is still
    // visible, which also covers a main window that does not answer.
    if (host && platform::is_window(host->main_window))
        platform::send_message(host->main_window, msg::Command, msg::PanelAskShowPlayList);
    if (platform::is_window(m_window) && platform::is_window_visible(m_window))
        platform::set_window_visible(m_window, false);
}

void PanelWindow::button_clicked(std::string_view name, int x, int y)
{
    // Names other than the four panel buttons are ignored.
    if (name == "PL_ADD")
        run(m_prompts.add_menu(x, y));
    else if (name == "PL_REMOVE")
        run(MenuAction::Remove);
    else if (name == "PL_CLEAR")
        run(MenuAction::Clear);
    else if (name == "PL_CLOSE")
        close();
}

void PanelWindow::run(MenuAction action, std::optional<std::size_t> row)
{
    if (!m_logic)
        return;
    PanelLogic& logic = *m_logic;
    switch (action) {
    case MenuAction::None:
        break;
    case MenuAction::Play: {
        auto const chosen = logic.list().selected();
        // Play picks the clicked row first, then the focused row, then the first selected entry.
        auto const target = row ? row
            : m_focus           ? m_focus
            : chosen.empty()    ? std::nullopt
                                : std::optional(chosen.front());
        if (target)
            logic.play(*target);
        break;
    }
    case MenuAction::Remove:
        logic.remove_selected();
        break;
    case MenuAction::MoveUp:
    case MenuAction::MoveDown:
        // Focus follows the selection by one row only when the move succeeded. On Up it is clamped
        // so row 0 stays 0.
        if (logic.move_selected_by(action == MenuAction::MoveUp ? -1 : 1) && m_focus) {
            m_focus = action == MenuAction::MoveUp ? *m_focus - std::min<std::size_t>(*m_focus, 1) : *m_focus + 1;
            reveal(*m_focus);
        }
        break;
    case MenuAction::SelectAll:
        logic.list().select_all();
        list_changed();
        break;
    case MenuAction::AddFiles:
    case MenuAction::AddFolder:
    case MenuAction::AddAddress:
    case MenuAction::OpenList:
    case MenuAction::SaveList:
        logic.run_file_command(file_command_of(action));
        break;
    case MenuAction::SearchLyrics:
        if (auto const target = row ? row : m_focus)
            logic.search_lyrics(*target);
        break;
    case MenuAction::Clear:
        logic.clear();
        // Focus and anchor are cleared because no rows are left for them to point at.
        m_focus.reset();
        m_anchor.reset();
        break;
    }
}

} // namespace velmora::playlist
