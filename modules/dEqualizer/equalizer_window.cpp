/*
 * Runs the equalizer panel's window. create makes the window and then the EqualizerLogic, applies
 * the installed skin, places the window, and only then starts the logic, which loads the kept
 * state. on_message turns pointer and wheel events into slider values or button clicks, which
 * reach the logic through set_value and button_clicked; messages of the panel contract go straight
 * to the logic. apply_skin rebuilds the ButtonSet, the SliderControls and the tracks together,
 * because they refer to the current skin's controls. m_held marks a slider drag, and the file is
 * written when that drag ends.
 */
#include "modules/dEqualizer/equalizer_window.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/trace.h"
#include "modules/panel/live_panels.h"
#include "modules/panel/panel_dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/skin/marquee_text.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace velmora::equalizer {

namespace msg = velmora::messages;

namespace {

// The number of slider positions, counting both ends, which each track is divided into.
constexpr int slider_cells = slider_max - slider_min + 1;
// The look of a latched button while the equalizer is on (image 3), and off.
constexpr int latched_state = 3;
// A button image index: latched_state shows EQ_ONOFF pressed in while the equalizer is on,
// released_state shows it up.
constexpr int released_state = 0;

// The plain look's sliders, where the default skin puts them.
constexpr int plain_track_top = 42;
constexpr int plain_track_height = 104;
constexpr int plain_track_width = 16;
constexpr int plain_preamp_left = 72;
constexpr int plain_first_band_left = 112;
constexpr int plain_band_step = 29;
constexpr int plain_thumb_size = 16;

// Preset menu choices.
enum Choice : int {
    // 0 matches no branch in preset_menu, so that choice leaves the state alone. Built-in choices
    // span 1..100 and user choices 101..200, so each range holds at most 100 entries before it
    // runs into the next.
    ChoiceNone = 0,
    ChoiceBuiltIn = 1, // + index
    ChoiceUser = 101, // + index
    ChoiceSave = 201,
    ChoiceDelete = 202,
    ChoiceOnOff = 203,
    ChoiceReset = 204,
};

// Builds the skin control name, for example "EQ_PREAMP_BACK" for the pre-amplifier or
// "EQ_BAND3_THUMB" for band 3.
std::string slider_name(int slider, char const* part)
{
    if (slider == preamp_slider)
        return std::string("EQ_PREAMP_") + part;
    return "EQ_BAND" + std::to_string(slider) + "_" + part;
}

} // namespace

EqualizerWindow::~EqualizerWindow() = default;

EqualizerWindow* EqualizerWindow::create(binding::PanelHostBlock* host, int left, int top)
{
    // The unique_ptr owns the object until keep takes it, so returning early on a failed window
    // deletes the half-made panel.
    auto made = std::unique_ptr<EqualizerWindow>(new EqualizerWindow);
    EqualizerWindow* self = made.get();
    self->m_window = panel::LivePanels<EqualizerWindow>::make_window(
        self, &EqualizerWindow::on_message, panel_class, binding::equalizer_caption, host);
    if (!self->m_window)
        return nullptr;
    // The logic is made only once the window exists, and it is started last: apply_skin and place
    // need the skin, and start calls state_changed, which expects the switch and the window to be
    // ready.
    self->m_logic = std::make_unique<EqualizerLogic>(*self);
    self->apply_skin(panel::PanelSkin::installed(panel_look));
    self->place(host, left, top);
    self->m_logic->start(self->m_window, host);
    return panel::LivePanels<EqualizerWindow>::keep(std::move(made));
}

void EqualizerWindow::place(binding::PanelHostBlock const* host, int left, int top)
{
    platform::Size const size = m_skin.size();
    // With no host, or a main window whose rectangle is empty, the panel goes to left, top.
    // Otherwise, with the main window's right edge at 500 and its top at 100, the panel is placed
    // at (500, 100) at the skin's size.
    platform::Rect const main = host ? platform::window_rect(host->main_window) : platform::Rect {};
    // Beside the main window, top edges aligned; the main window keeps it there once docked.
    platform::Point const at
        = main.is_empty() ? platform::Point { left, top } : platform::Point { main.right, main.top };
    platform::move_window(m_window, platform::Rect::from_size(at.x, at.y, size.width, size.height));
}

void EqualizerWindow::apply_skin(panel::PanelSkin skin)
{
    // These are cleared before m_skin is replaced. A held drag or a live control would otherwise
    // point into the old skin's controls.
    m_held.reset();
    for (auto& slider : m_sliders)
        slider.reset(); // they refer to the old skin's controls
    m_buttons.reset();
    m_skin = std::move(skin);
    m_buttons.emplace(m_skin.controls(), std::initializer_list<std::string_view> { "Controls" });
    set_up_sliders();
    show_on_switch();
    // The window keeps its top-left corner and takes the new skin's size. A skinned face gives the
    // window its shape; the plain look passes an empty region.
    platform::Rect const now = platform::window_rect(m_window);
    platform::Size const size = m_skin.size();
    platform::move_window(m_window, platform::Rect::from_size(now.left, now.top, size.width, size.height));
    platform::set_window_region(m_window, m_skin.skinned() ? m_skin.face().region() : platform::Region {}, true);
    platform::invalidate_window(m_window);
}

void EqualizerWindow::set_up_sliders()
{
    for (int slider = 0; slider < slider_count; ++slider) {
        auto& track = m_tracks[static_cast<std::size_t>(slider)];
        auto* back = m_skin.controls().find(slider_name(slider, "BACK"));
        auto* thumb = m_skin.controls().find(slider_name(slider, "THUMB"));
        if (back && thumb) {
            // A SliderControl is made only when the skin has both the BACK and the THUMB control.
            // Sliders that fall back to the plain look keep an empty m_sliders entry, and paint
            // and the pointer handlers test for that.
            track.setup(*back, *thumb, slider_cells);
            m_sliders[static_cast<std::size_t>(slider)].emplace(track, *back, *thumb);
            continue;
        }
        // The plain look, or a skin that left this slider out: the default skin's place.
        skin::SkinControl plain_back;
        skin::SkinControl plain_thumb;
        // Plain placement: the pre-amplifier is at x 72, and band i is at 112 + 29·i. Band 9, for
        // example, is at 373, with its 16-pixel track ending at 389.
        int const x = slider == preamp_slider ? plain_preamp_left : plain_first_band_left + plain_band_step * slider;
        plain_back.move_to(x, plain_track_top);
        plain_back.width = plain_track_width;
        plain_back.height = plain_track_height;
        plain_thumb.width = plain_thumb_size;
        plain_thumb.height = plain_thumb_size;
        track.setup(plain_back, plain_thumb, slider_cells);
    }
}

int EqualizerWindow::value_of(int slider) const
{
    // Before the logic exists, and after Destroy has dropped it, every slider reads flat.
    if (!m_logic)
        return slider_flat;
    auto const& values = m_logic->state().values;
    return slider == preamp_slider ? values.preamp : values.bands[static_cast<std::size_t>(slider)];
}

void EqualizerWindow::set_value(int slider, int value)
{
    if (!m_logic)
        return;
    // Values pass through unchecked; set_preamp and set_band clamp them, and set_band ignores a
    // band index out of range.
    if (slider == preamp_slider)
        m_logic->set_preamp(value);
    else
        m_logic->set_band(slider, value);
}

std::optional<int> EqualizerWindow::slider_at(int x, int y) const
{
    // The first track whose hit_value is nonzero wins; 0 means the point is off that track.
    for (int slider = 0; slider < slider_count; ++slider)
        if (m_tracks[static_cast<std::size_t>(slider)].hit_value(x, y) != 0)
            return slider;
    return std::nullopt;
}

platform::LResult EqualizerWindow::on_message(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    platform::Point const point = platform::point_from_lparam(lparam);
    switch (message) {
    case msg::Paint:
        // wparam carries the drawing surface. A zero wparam paints nothing.
        if (wparam)
            paint(*reinterpret_cast<platform::DrawingSurface*>(wparam));
        return 0;
    case msg::MouseMove:
        pointer_move(point.x, point.y);
        return 0;
    case msg::LeftButtonDown:
        pointer_down(point.x, point.y);
        return 0;
    case msg::LeftButtonUp:
        pointer_up(point.x, point.y);
        return 0;
    case msg::RightButtonUp:
        preset_menu(point.x, point.y);
        return 0;
    case msg::MouseWheel: {
        // The wheel's point is on the screen; the slider under it moves one step per notch.
        platform::Rect const rect = platform::window_rect(m_window);
        // The high 16 bits of wparam hold the signed wheel delta. Subtracting the window's screen
        // rectangle turns the screen point into window coordinates.
        wheel(point.x - rect.left, point.y - rect.top, static_cast<std::int16_t>(wparam >> 16));
        return 0;
    }
    case msg::MouseLeave:
        // While a slider is held, the drag goes on outside the window, so button state is only
        // cancelled when nothing is held.
        if (m_buttons && !m_held)
            m_buttons->cancel();
        platform::invalidate_window(m_window);
        return 0;
    case msg::Close:
        close();
        return 0;
    case msg::PanelSkinChanged:
        // The description arrives through lparam and a number through wparam. A null description
        // is answered 0; an applied skin is answered 1.
        if (!lparam)
            return 0;
        apply_skin(panel::PanelSkin::from(
            panel_look, *reinterpret_cast<skin::SkinDescription const*>(lparam), static_cast<int>(wparam)));
        return 1;
    case msg::Destroy:
        // Once the logic is gone, every handler that checks m_logic does nothing, and slider
        // values read flat.
        m_logic.reset(); // keeps the state when it changed
        return 0;
    default:
        // Only the logic answers other messages; whatever it does not handle is answered 0.
        if (m_logic)
            if (auto const answer = m_logic->handle(message, wparam, lparam))
                return *answer;
        return 0;
    }
}

void EqualizerWindow::paint(platform::DrawingSurface& surface)
{
    m_skin.paint_face(surface);
    if (m_buttons)
        m_buttons->paint(surface);
    for (int slider = 0; slider < slider_count; ++slider) {
        auto& control = m_sliders[static_cast<std::size_t>(slider)];
        if (!control) {
            paint_plain_slider(surface, slider);
            continue;
        }
        // While a slider is dragged, its thumb is left where the drag put it. Otherwise the skin's
        // THUMB control is moved to the stored value. The control exists only when set_up_sliders
        // found that THUMB, so find does not come back null here.
        if (m_held != slider) {
            // The thumb stands where the value is (a drag places it itself).
            auto const place = control->track().thumb_rect_for(value_of(slider));
            if (!place.is_empty())
                m_skin.controls().find(slider_name(slider, "THUMB"))->move_to(place.left, place.top);
        }
        control->paint(surface);
    }
    paint_labels(surface);
}

void EqualizerWindow::paint_plain_slider(platform::DrawingSurface& surface, int slider) const
{
    auto const& track = m_tracks[static_cast<std::size_t>(slider)];
    auto const& style = m_skin.style();
    platform::Rect const bounds = track.track();
    // A 4-pixel line runs down the middle of the track. For a track from 72 to 88, the middle is
    // 80 and the line covers 78..82. The thumb is drawn in the highlight colour only while the
    // equalizer is on.
    int const middle = (bounds.left + bounds.right) / 2;
    surface.fill(platform::Rect { middle - 2, bounds.top, middle + 2, bounds.bottom }, style.normal_color);
    surface.fill(track.thumb_rect_for(value_of(slider)),
        m_logic && m_logic->state().on ? style.highlight_color : style.normal_color);
}

// The band centres under their sliders, and "PRE" under the pre-amplifier.
void EqualizerWindow::paint_labels(platform::DrawingSurface& surface) const
{
    QPainter& painter = surface.painter();
    // save and restore keep this font and pen from carrying over into later painting on the same
    // surface.
    painter.save();
    QFont font = skin::make_font(m_skin.style().font_face, 10, 400);
    painter.setFont(font);
    painter.setPen(panel::qt_color(m_skin.style().normal_color, 170));
    for (int slider = 0; slider < slider_count; ++slider) {
        platform::Rect const bounds = m_tracks[static_cast<std::size_t>(slider)].track();
        if (bounds.is_empty())
            continue;
        // The label box is 20 pixels wider than the track, centred on it, and 13 pixels high, just
        // below the track's bottom.
        QRect const box(bounds.left - 10, bounds.bottom + 1, bounds.width() + 20, 13);
        std::string const label = slider == preamp_slider ? "PRE" : band_label(slider);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(label));
    }
    painter.restore();
}

void EqualizerWindow::show_on_switch()
{
    // Before the logic exists the switch shows off. A skin without EQ_ONOFF is left as it is.
    bool const on = m_logic && m_logic->state().on;
    if (auto* button = m_skin.controls().find("EQ_ONOFF"))
        button->set_state(on ? latched_state : released_state);
}

void EqualizerWindow::state_changed()
{
    show_on_switch();
    platform::invalidate_window(m_window);
}

void EqualizerWindow::settings_changed(settings::Settings const& settings)
{
    // Only the first settings that arrive decide whether the panel appears; later ones never show
    // or hide it.
    if (!std::exchange(m_shown_once, true) && settings.equalizer_shown)
        platform::set_window_visible(m_window, true);
}

void EqualizerWindow::pointer_down(int x, int y)
{
    // Buttons take the press first. A press on neither a button nor a slider starts moving the
    // window by its caption.
    if (m_buttons) {
        platform::WindowSurface surface(m_window);
        if (m_buttons->press(surface, x, y))
            return;
    }
    if (auto const slider = slider_at(x, y)) {
        m_held = slider;
        auto& control = m_sliders[static_cast<std::size_t>(*slider)];
        if (control) {
            platform::WindowSurface surface(m_window);
            control->press(surface, x, y);
            // The equalizer value is one less than the track's answer; every call from a track
            // subtracts 1 the same way.
            set_value(*slider, control->value_of_last_point() - 1);
        } else {
            set_value(*slider, m_tracks[static_cast<std::size_t>(*slider)].value_at(x, y) - 1);
            // No control paints a plain slider, so the whole window is repainted to show the new
            // thumb.
            platform::invalidate_window(m_window);
        }
        return;
    }
    platform::start_caption_move(m_window);
}

void EqualizerWindow::pointer_move(int x, int y)
{
    if (m_held) {
        auto& control = m_sliders[static_cast<std::size_t>(*m_held)];
        if (control) {
            {
                platform::WindowSurface surface(m_window);
                control->drag(surface, x, y);
            }
            set_value(*m_held, control->value_of_last_point() - 1);
        } else {
            auto const& track = m_tracks[static_cast<std::size_t>(*m_held)];
            // The track's left edge is used instead of the pointer's x, so a plain slider keeps
            // following the vertical drag after the pointer drifts sideways off the track.
            set_value(*m_held, track.value_at(track.track().left, y) - 1);
            platform::invalidate_window(m_window);
        }
        return;
    }
    if (!m_buttons)
        return;
    platform::WindowSurface surface(m_window);
    m_buttons->pointer_move(surface, x, y);
    // With nothing held, the move only updates hover looks, on buttons and on skinned sliders.
    for (auto& control : m_sliders)
        if (control)
            control->hover(surface, x, y);
}

void EqualizerWindow::pointer_up(int x, int y)
{
    // m_held is cleared before anything else, so paint moves the thumb back to the stored value
    // again. The file is written once per drag here, because values_changed only notifies the
    // player.
    if (auto const held = std::exchange(m_held, std::nullopt)) {
        auto& control = m_sliders[static_cast<std::size_t>(*held)];
        if (control) {
            int value = 0;
            {
                platform::WindowSurface surface(m_window);
                value = control->release(surface);
            }
            set_value(*held, value - 1);
        }
        if (m_logic)
            m_logic->save_now();
        platform::invalidate_window(m_window);
        return;
    }
    if (m_buttons && m_buttons->pressed()) {
        skin::SkinControl* clicked = nullptr;
        {
            platform::WindowSurface surface(m_window);
            clicked = m_buttons->release(surface, x, y);
        }
        // Only the control that release returns counts as clicked; a press that release does not
        // answer does nothing.
        if (clicked)
            button_clicked(clicked->name, x, y);
    }
}

void EqualizerWindow::wheel(int x, int y, int delta)
{
    auto const slider = slider_at(x, y);
    if (!slider || delta == 0 || !m_logic)
        return;
    // Up raises the band: a smaller slider value.
    set_value(*slider, value_of(*slider) + (delta > 0 ? -1 : 1));
    m_logic->save_now();
    platform::invalidate_window(m_window);
}

void EqualizerWindow::button_clicked(std::string_view name, int x, int y)
{
    if (!m_logic)
        return;
    if (name == "EQ_ONOFF")
        m_logic->set_on(!m_logic->state().on);
    else if (name == "EQ_RESET")
        m_logic->reset();
    else if (name == "EQ_PRESET")
        preset_menu(x, y);
    else if (name == "EQ_CLOSE")
        close();
}

void EqualizerWindow::preset_menu(int x, int y)
{
    if (!m_logic)
        return;
    auto const& state = m_logic->state();
    auto const& built_in = built_in_presets();
    std::vector<panel::MenuItem> items;
    // The menu runs: the on/off item, Reset, the built-in presets, the user presets (after a
    // separator only if any exist), then Save. The entry whose name equals the current preset is
    // marked. Empty items are separators.
    items.push_back({ state.on ? "Turn the equalizer off" : "Turn the equalizer on", ChoiceOnOff });
    items.push_back({ "Reset", ChoiceReset });
    items.push_back({});
    for (std::size_t index = 0; index < built_in.size(); ++index)
        items.push_back(
            { built_in[index].name, ChoiceBuiltIn + static_cast<int>(index), built_in[index].name == state.preset });
    if (!state.user_presets.empty())
        items.push_back({});
    for (std::size_t index = 0; index < state.user_presets.size(); ++index)
        items.push_back({ state.user_presets[index].name, ChoiceUser + static_cast<int>(index),
            state.user_presets[index].name == state.preset });
    items.push_back({});
    items.push_back({ "Save as a preset...", ChoiceSave });
    // Delete is offered only when the current preset's name belongs to a user preset.
    bool const user_preset_chosen
        = std::ranges::find(state.user_presets, state.preset, &Preset::name) != state.user_presets.end();
    if (user_preset_chosen)
        items.push_back({ "Delete the preset \"" + state.preset + "\"", ChoiceDelete });

    int const choice = panel::popup_menu(m_window, x, y, items);
    // The branches read state.on again after the menu closes, so the toggle acts on the state as
    // it stands then.
    if (choice == ChoiceOnOff) {
        m_logic->set_on(!state.on);
    } else if (choice == ChoiceReset) {
        m_logic->reset();
    } else if (choice >= ChoiceBuiltIn && choice < ChoiceBuiltIn + static_cast<int>(built_in.size())) {
        m_logic->choose_preset(built_in[static_cast<std::size_t>(choice - ChoiceBuiltIn)]);
    } else if (choice >= ChoiceUser && choice < ChoiceUser + static_cast<int>(state.user_presets.size())) {
        // The preset is copied before the call, so choose_preset is not handed a reference into
        // the state it writes.
        Preset const chosen = state.user_presets[static_cast<std::size_t>(choice - ChoiceUser)];
        m_logic->choose_preset(chosen);
    } else if (choice == ChoiceSave) {
        auto const name = panel::ask_text(
            m_window, "Save the equalizer", "Name of the preset:", QString::fromStdString(state.preset));
        // save_user_preset refuses an empty name or a full list; the refusal is only traced.
        if (name && !m_logic->save_user_preset(common::to_utf8(*name)))
            common::trace("Equalizer: the preset \"%s\" was not kept\r\n", name->c_str());
    } else if (choice == ChoiceDelete) {
        // The name is copied because delete_user_preset clears state.preset when it matches.
        std::string const name = state.preset;
        m_logic->delete_user_preset(name);
    }
    platform::invalidate_window(m_window);
}

void EqualizerWindow::close()
{
    // The main window shows and hides the panel (and its button says which); when it does not
    // answer, the panel hides itself.
    auto const* host = m_logic ? m_logic->host() : nullptr;
    // send_message waits, so once it returns the main window has already acted on the toggle. If
    // that left the panel visible, or there is no main window, the panel hides itself.
    if (host && platform::is_window(host->main_window))
        platform::send_message(host->main_window, msg::Command, msg::CommandToggleEqualizer);
    if (platform::is_window(m_window) && platform::is_window_visible(m_window))
        platform::set_window_visible(m_window, false);
}

} // namespace velmora::equalizer
