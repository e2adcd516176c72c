// The media library's pointer, keys and menus: the tabs and buttons, choosing in the browser,
// selecting, sorting and playing songs, picking a lyric line, the scroll bars and the wheel.

#include "common/codepage.h"
#include "common/messages.h"
#include "modules/dLibrary/library_window.h"
#include "modules/panel/panel_dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace velmora::library {

namespace {

// A tab's skin control name, the page it opens, and where it sits in the plain, unskinned look.
struct TabHit {
    char const* control;
    Page page;
    platform::Rect plain;
};

// The plain rectangles must match the tab places that library_window.cpp draws words into.
constexpr TabHit tab_hits[] = {
    { "MLB_TAB_LIB", Page::Library, { 100, 8, 166, 28 } },
    { "MLB_TAB_LYRIC", Page::Lyric, { 168, 8, 228, 28 } },
    { "MLB_TAB_EDITOR", Page::Editor, { 230, 8, 290, 28 } },
};

// Menu answers. Folder removals use ChoiceRemoveFolder plus the folder's index (the third folder
// is ChoiceRemoveFolder + 2), so that entry must stay the last one.
enum Choice : int {
    ChoiceNone = 0,
    ChoicePlay,
    ChoiceEnqueue,
    ChoiceEnqueueAll,
    ChoiceFetchLyrics,
    ChoiceDeleteLyrics,
    ChoiceAddFolder,
    ChoiceRescan,
    ChoiceRemoveFolder, // + the folder's index
};

} // namespace

bool LibraryWindow::tab_clicked(int x, int y)
{
    for (auto const& tab : tab_hits) {
        auto const* control = m_skin.controls().find(tab.control);
        // When a skin is in use, the tab's place is its control's rectangle, and a missing control
        // gives an empty Rect.
        platform::Rect const place = m_skin.skinned() ? (control ? control->rect() : platform::Rect {}) : tab.plain;
        if (place.contains(x, y)) {
            show_page(tab.page);
            return true;
        }
    }
    return false;
}

void LibraryWindow::button_clicked(std::string_view name)
{
    if (!m_logic)
        return;
    // A skinned tab is a button, so its release arrives here by name, not through tab_clicked.
    for (auto const& tab : tab_hits)
        if (name == tab.control) {
            show_page(tab.page);
            return;
        }
    if (name == "MLB_ADD_FOLDER")
        add_folder();
    else if (name == "MLB_REMOVE_FOLDER")
        remove_folder_menu(m_status.left, m_status.top);
    else if (name == "MLB_RESCAN")
        m_logic->rescan();
    else if (name == "MLB_EDIT_LOAD")
        load_editor();
    else if (name == "MLB_EDIT_MARK")
        mark_editor_line();
    else if (name == "MLB_EDIT_WRITE")
        write_editor();
    else if (name == "MLB_CLOSE")
        close();
}

void LibraryWindow::add_folder()
{
    // A cancelled folder dialog gives no value, so nothing is added.
    if (auto const folder = panel::choose_folder(m_window, "Add a folder to the library"))
        m_logic->add_folder(*folder);
}

void LibraryWindow::remove_folder_menu(int x, int y)
{
    // auto makes a copy, so the indices in the menu ids still match this list after the menu
    // returns.
    auto const folders = m_logic->folders();
    if (folders.empty())
        return;
    std::vector<panel::MenuItem> items;
    for (std::size_t index = 0; index < folders.size(); ++index)
        items.push_back({ "Remove " + common::to_utf8(folders[index]), ChoiceRemoveFolder + static_cast<int>(index) });
    int const choice = panel::popup_menu(m_window, x, y, items);
    // Any answer outside the removal range, such as a dismissed menu, removes nothing.
    if (choice >= ChoiceRemoveFolder && choice < ChoiceRemoveFolder + static_cast<int>(folders.size()))
        m_logic->remove_folder(folders[static_cast<std::size_t>(choice - ChoiceRemoveFolder)]);
}

void LibraryWindow::pointer_down(int x, int y)
{
    if (!m_logic)
        return;
    // Skin buttons take the press first; the surface lets the button draw its pressed look at
    // once.
    if (m_buttons) {
        platform::WindowSurface surface(m_window);
        if (m_buttons->press(surface, x, y))
            return;
    }
    if (!m_skin.skinned() && tab_clicked(x, y))
        return;
    std::size_t const song_count = m_logic->songs().size();
    switch (m_page) {
    case Page::Library:
        // The scroll bars are tested before the rows, since a bar lies beside rows that row_at
        // might otherwise report.
        if (m_browser.in_scroll_bar(x, y, m_browse_entries.size())) {
            m_browser.scroll_to(
                m_browser.first_row_for_scroll_bar(y, m_browse_entries.size()), m_browse_entries.size());
            platform::invalidate_window(m_window, m_browser.area());
            return;
        }
        if (m_songs.in_scroll_bar(x, y, song_count)) {
            m_songs.scroll_to(m_songs.first_row_for_scroll_bar(y, song_count), song_count);
            platform::invalidate_window(m_window, m_songs.area());
            return;
        }
        if (auto const row = m_browser.row_at(x, y, m_browse_entries.size())) {
            browse_clicked(*row);
            return;
        }
        if (auto const column = m_songs.header_column_at(x, y)) {
            // Clicking a header sorts by that column's key; the logic's query holds the sort
            // order.
            m_logic->sort_by(sort_key_of(m_songs.columns()[*column].identifier));
            return;
        }
        if (auto const row = m_songs.row_at(x, y, song_count)) {
            select_song(*row);
            return;
        }
        // Clicks on empty parts of the lists are swallowed, so they do not start a window drag.
        if (m_browser.area().contains(x, y) || m_songs.area().contains(x, y))
            return;
        break;
    case Page::Lyric:
        if (m_lyric.in_scroll_bar(x, y, m_logic->lyric().size())) {
            m_lyric.scroll_to(m_lyric.first_row_for_scroll_bar(y, m_logic->lyric().size()), m_logic->lyric().size());
            platform::invalidate_window(m_window, m_lyric.area());
            return;
        }
        if (auto const row = m_lyric.row_at(x, y, m_logic->lyric().size())) {
            m_logic->choose_lyric_line(*row);
            return;
        }
        if (m_lyric.area().contains(x, y))
            return;
        break;
    case Page::Editor:
        break;
    }
    // Any press nothing else used drags the window by its face.
    platform::start_caption_move(m_window);
}

void LibraryWindow::pointer_move(int x, int y)
{
    if (!m_buttons)
        return;
    platform::WindowSurface surface(m_window);
    m_buttons->pointer_move(surface, x, y);
}

void LibraryWindow::pointer_up(int x, int y)
{
    // Only a release that follows a press on a skin button is acted on.
    if (!m_buttons || !m_buttons->pressed())
        return;
    skin::SkinControl* clicked = nullptr;
    {
        platform::WindowSurface surface(m_window);
        clicked = m_buttons->release(surface, x, y);
    }
    if (clicked)
        button_clicked(clicked->name);
    // A tab's look is the page's, not the click's.
    show_page(m_page);
}

void LibraryWindow::double_click(int x, int y)
{
    if (!m_logic || m_page != Page::Library)
        return;
    // Double-clicking a song row both selects it and plays it; clicks elsewhere do nothing.
    if (auto const row = m_songs.row_at(x, y, m_logic->songs().size())) {
        select_song(*row);
        m_logic->play(*row);
    }
}

void LibraryWindow::browse_clicked(std::size_t row)
{
    if (row >= m_browse_entries.size())
        return;
    // The entry is copied, so the name handed on does not refer into m_browse_entries, which
    // library_changed replaces.
    BrowseEntry const entry = m_browse_entries[row];
    // The song list changes with the browser choice, so the old selected row no longer means the
    // same song.
    m_selected.reset();
    switch (entry.kind) {
    case BrowseEntry::Kind::AllArtists:
        m_logic->choose_artist(std::nullopt);
        break;
    case BrowseEntry::Kind::Artist:
        m_logic->choose_artist(entry.name);
        break;
    case BrowseEntry::Kind::AllAlbums:
        m_logic->choose_album(std::nullopt);
        break;
    case BrowseEntry::Kind::Album:
        m_logic->choose_album(entry.name);
        break;
    }
    // A new choice shows its songs from the top.
    m_songs.scroll_to(0, m_logic->songs().size());
}

void LibraryWindow::select_song(std::size_t row)
{
    m_selected = row;
    // The view scrolls as needed to bring the selected row into sight.
    m_songs.reveal(row, m_logic->songs().size());
    platform::invalidate_window(m_window, m_songs.area());
}

void LibraryWindow::context_menu(int x, int y)
{
    if (!m_logic || m_page != Page::Library)
        return;
    // A right-click on a row first selects it, so the menu's song actions act on that row.
    auto const row = m_songs.row_at(x, y, m_logic->songs().size());
    if (row)
        select_song(*row);
    std::vector<panel::MenuItem> items;
    if (row) {
        // The song actions are offered only when a row is under the pointer, which is why the
        // cases below may dereference row.
        items = { { "Play", ChoicePlay }, { "Add to the play list", ChoiceEnqueue }, {},
            { "Take the lyrics beside the song into its file", ChoiceFetchLyrics },
            { "Delete the lyrics of the file", ChoiceDeleteLyrics }, {} };
    }
    if (!m_logic->songs().empty())
        items.push_back({ "Add every song shown to the play list", ChoiceEnqueueAll });
    items.push_back({});
    items.push_back({ "Add a folder...", ChoiceAddFolder });
    items.push_back({ "Read the folders again", ChoiceRescan });
    auto const folders = m_logic->folders();
    for (std::size_t index = 0; index < folders.size(); ++index)
        items.push_back(
            { "Remove the folder " + common::to_utf8(folders[index]), ChoiceRemoveFolder + static_cast<int>(index) });

    int const choice = panel::popup_menu(m_window, x, y, items);
    switch (choice) {
    case ChoicePlay:
        m_logic->play(*row);
        break;
    case ChoiceEnqueue:
        m_logic->enqueue({ *row });
        break;
    case ChoiceEnqueueAll: {
        // Every row index from 0 to count − 1, in the order shown.
        std::vector<std::size_t> all(m_logic->songs().size());
        for (std::size_t index = 0; index < all.size(); ++index)
            all[index] = index;
        m_logic->enqueue(all);
        break;
    }
    case ChoiceFetchLyrics:
        m_logic->fetch_lyrics(*row);
        break;
    case ChoiceDeleteLyrics:
        m_logic->delete_lyrics(*row);
        break;
    case ChoiceAddFolder:
        add_folder();
        break;
    case ChoiceRescan:
        m_logic->rescan();
        break;
    default:
        if (choice >= ChoiceRemoveFolder && choice < ChoiceRemoveFolder + static_cast<int>(folders.size()))
            m_logic->remove_folder(folders[static_cast<std::size_t>(choice - ChoiceRemoveFolder)]);
        break;
    }
}

void LibraryWindow::wheel(int x, int y, int delta)
{
    if (!m_logic)
        return;
    // The delta is counted in whole wheel steps, three rows a step, with its sign flipped; a delta
    // smaller than one step scrolls nothing.
    int const rows = -delta / platform::wheel_step * 3;
    if (m_page == Page::Lyric) {
        m_lyric.scroll_by(rows, m_logic->lyric().size());
        platform::invalidate_window(m_window, m_lyric.area());
    } else if (m_page == Page::Library) {
        // On the library page, whichever pane is under the pointer scrolls, and the songs scroll
        // by default.
        if (m_browser.area().contains(x, y))
            m_browser.scroll_by(rows, m_browse_entries.size());
        else
            m_songs.scroll_by(rows, m_logic->songs().size());
        platform::invalidate_window(m_window, m_body);
    }
}

void LibraryWindow::key_down(unsigned key)
{
    if (!m_logic || m_page != Page::Library)
        return;
    std::size_t const count = m_logic->songs().size();
    if (count == 0)
        return;
    // With no selection, paging starts from row 0.
    std::size_t const at = m_selected.value_or(0);
    // A page is one row less than what fits, so one row stays in view; it is never less than 1.
    // With 10 visible rows and the selection at 5, Page Up selects 0.
    std::size_t const page = static_cast<std::size_t>(std::max(1, m_songs.visible_rows() - 1));
    switch (key) {
    case platform::VkUp:
        // With nothing selected, Up and Down both select the first row. The subtraction is capped
        // at at, so row 0 does not wrap around.
        select_song(m_selected ? at - std::min<std::size_t>(at, 1) : 0);
        break;
    case platform::VkDown:
        select_song(m_selected ? std::min(at + 1, count - 1) : 0);
        break;
    case platform::VkPrior:
        select_song(at - std::min(at, page));
        break;
    case platform::VkNext:
        select_song(std::min(at + page, count - 1));
        break;
    case platform::VkHome:
        select_song(0);
        break;
    case platform::VkEnd:
        select_song(count - 1);
        break;
    case platform::VkReturn:
        if (m_selected)
            m_logic->play(*m_selected);
        break;
    default:
        break;
    }
}

} // namespace velmora::library
