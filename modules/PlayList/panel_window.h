#pragma once
// The play-list panel's window: a skinned top-level window captioned "PlayList", placed below
// the main window, that shows the list and turns clicks, keys, menus and drops into the
// panel's actions. The messages of the panel contract go to the PanelLogic it holds.
//
// A NOTE ON THREADS: made by Initialize on the player's user-interface thread; everything
// runs there.

#include "modules/PlayList/drop_target.h"
#include "modules/PlayList/model/panel_logic.h"
#include "modules/PlayList/panel_prompts.h"
#include "modules/panel/list_view.h"
#include "modules/panel/panel_skin.h"
#include "player/settings/font_records.h"
#include "player/skin/button_set.h"

#include <memory>
#include <optional>

namespace velmora::playlist {

inline constexpr char const* panel_class = "PlayListWndCls";

// The "PLAYLIST" window of the skin: its face, the buttons PL_ADD, PL_REMOVE, PL_CLEAR and
// PL_CLOSE, the list area PL_LIST.
inline constexpr panel::PanelLook panel_look { "PLAYLIST", "PL_LIST", { 420, 300 }, "PlayList" };

class PanelWindow final : public PanelView {
public:
    // Makes the window (hidden until the player's settings say it is shown) below the main
    // window, or at left, top when there is none. Null when no window could be made; the
    // object lives until its window is destroyed.
    static PanelWindow* create(binding::PanelHostBlock* host, int left, int top);
    ~PanelWindow() override;

    platform::WindowHandle handle() const { return m_window; }

    std::vector<std::string> choose_files() override { return m_prompts.choose_files(); }
    bool confirm_clear(std::size_t count) override { return m_prompts.confirm_clear(count); }
    std::optional<std::string> choose_folder() override { return m_prompts.choose_folder(); }
    std::optional<std::string> ask_address() override { return m_prompts.ask_address(); }
    std::optional<std::string> choose_list_to_open() override { return m_prompts.choose_list_to_open(); }
    std::optional<std::string> choose_list_to_save() override { return m_prompts.choose_list_to_save(); }
    void report(std::string_view message) override { m_prompts.report(message); }
    void list_changed() override;
    void reveal(std::size_t index) override;
    void settings_changed(settings::Settings const&) override;

private:
    enum class Gesture {
        None,
        Pressing, // on a row; becomes a drag once the pointer moves
        Dragging, // moving the selected rows
        Resizing, // a column border in the header
        Scrolling, // the scroll bar
    };

    PanelWindow();
    platform::LResult on_message(unsigned message, platform::WParam, platform::LParam);
    void apply_skin(panel::PanelSkin);
    void place(binding::PanelHostBlock const*, int left, int top);
    void paint(platform::DrawingSurface&);
    void close();
    void run(MenuAction, std::optional<std::size_t> row = std::nullopt);
    void button_clicked(std::string_view name, int x, int y);

    // Pointer and keys (panel_input.cpp).
    void pointer_down(int x, int y, unsigned flags);
    void pointer_move(int x, int y);
    void pointer_up(int x, int y);
    void double_click(int x, int y);
    void context_menu(int x, int y);
    void wheel(int delta, bool horizontal);
    void key_down(unsigned key);
    void take_font(settings::FontRecord const&);
    skin::SkinTextStyle shown_style() const;
    void select_with_modifiers(std::size_t row, bool control, bool shift);
    void move_focus(std::size_t row, bool extend);
    void dropped(DroppedFiles const&);

    platform::WindowHandle m_window { 0 };
    PanelPrompts m_prompts { 0 };
    panel::PanelSkin m_skin;
    // The font and colours the user chose for the list in the preferences, over the skin's.
    std::optional<settings::FontRecord> m_chosen_font;
    std::optional<skin::ButtonSet> m_buttons;
    panel::ListView m_view;
    std::unique_ptr<PanelLogic> m_logic;
    std::unique_ptr<DropTarget> m_drop_target;
    bool m_shown_once { false };

    Gesture m_gesture { Gesture::None };
    platform::Point m_press;
    std::optional<std::size_t> m_pressed_row;
    std::size_t m_resized_column { 0 };
    std::optional<std::size_t> m_insertion;
    std::optional<std::size_t> m_focus;
    std::optional<std::size_t> m_anchor;
};

} // namespace velmora::playlist
