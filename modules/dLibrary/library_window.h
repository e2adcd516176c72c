#pragma once
// The media library panel's window: a skinned top-level window captioned "MediaLibrary", drawn
// from the skin's "MLB_BASE" window (its face, the tab buttons MLB_TAB_LIB, MLB_TAB_LYRIC and
// MLB_TAB_EDITOR, the buttons of each tab, the areas MLB_SEARCH, MLB_LIST and MLB_STATUS) with
// the lyric list in the style of "MLB_LYRIC". Three pages share the list area: the library (a
// browser of artists and albums beside the songs, a search box above), the lyric of the
// playing song with its current line, and the lyric editor. The messages of the panel contract
// go to the LibraryLogic it holds.
//
// A NOTE ON THREADS: made by Initialize on the player's user-interface thread; everything runs
// there.

#include "modules/dLibrary/library_rows.h"
#include "modules/dLibrary/model/library_logic.h"
#include "modules/panel/list_view.h"
#include "modules/panel/panel_skin.h"
#include "player/skin/button_set.h"

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QObject;

namespace velmora::library {

inline constexpr char const* panel_class = "MediaLibraryWndCls";
inline constexpr panel::PanelLook panel_look { "MLB_BASE", "MLB_LIST", { 560, 380 }, "MediaLibrary" };

enum class Page { Library, Lyric, Editor };

class LibraryWindow final : public LibraryView {
public:
    // Makes the window (hidden until the player's settings say it is shown) beside the main
    // window, or at left, top when there is none. Null when no window could be made; the
    // object lives until its window is destroyed.
    static LibraryWindow* create(binding::PanelHostBlock* host, int left, int top);
    ~LibraryWindow() override;

    platform::WindowHandle handle() const { return m_window; }
    Page page() const { return m_page; }
    void show_page(Page);

    void library_changed() override;
    void scan_progress(LibraryScanner::Status const&) override;
    void lyric_changed() override;
    std::string editor_text() override;
    void settings_changed(settings::Settings const&) override;
    void report(std::string_view message) override;

    // Where things are, for the window's own input and for tests.
    panel::ListView const& browser() const { return m_browser; }
    panel::ListView const& songs() const { return m_songs; }
    panel::ListView const& lyric_list() const { return m_lyric; }
    QLineEdit* search_box() const { return m_search; }
    QPlainTextEdit* editor() const { return m_editor; }
    LibraryLogic& logic() { return *m_logic; }

    // The editor's actions (its buttons and keys).
    void load_editor();
    void mark_editor_line();
    void write_editor();

private:
    LibraryWindow() = default;
    platform::LResult on_message(unsigned message, platform::WParam, platform::LParam);
    void apply_skin(panel::PanelSkin);
    void lay_out();
    void make_children();
    void style_children();
    void place(binding::PanelHostBlock const*, int left, int top);
    void paint(platform::DrawingSurface&);
    void paint_tabs(platform::DrawingSurface&) const;
    void paint_status(platform::DrawingSurface&) const;
    void close();

    // Pointer, keys and menus (library_input.cpp).
    void pointer_down(int x, int y);
    void pointer_move(int x, int y);
    void pointer_up(int x, int y);
    void double_click(int x, int y);
    void context_menu(int x, int y);
    void wheel(int x, int y, int delta);
    void key_down(unsigned key);
    void button_clicked(std::string_view name);
    bool tab_clicked(int x, int y);
    void browse_clicked(std::size_t row);
    void add_folder();
    void remove_folder_menu(int x, int y);
    void select_song(std::size_t row);

    platform::WindowHandle m_window { 0 };
    panel::PanelSkin m_skin { panel_look };
    skin::SkinTextStyle m_lyric_style;
    std::optional<skin::ButtonSet> m_buttons;
    // Each button with its place in the skin, for showing it on its page only.
    std::vector<std::pair<std::string, platform::Point>> m_button_places;
    platform::Rect m_body;
    platform::Rect m_status;
    platform::Rect m_search_area;
    panel::ListView m_browser;
    panel::ListView m_songs;
    panel::ListView m_lyric;
    std::vector<BrowseEntry> m_browse_entries;
    std::optional<std::size_t> m_selected;
    LibraryScanner::Status m_scan;
    Page m_page { Page::Library };
    bool m_shown_once { false };
    bool m_setting_editor { false };
    QLineEdit* m_search { nullptr }; // children of the native window, deleted with it
    QPlainTextEdit* m_editor { nullptr };
    std::unique_ptr<QObject> m_editor_keys;
    std::unique_ptr<LibraryLogic> m_logic;
};

} // namespace velmora::library
