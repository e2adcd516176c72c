/*
 * Runs the media-library panel window: it creates the window, its library logic and its Qt child
 * boxes, lays out and paints three pages from the skin, and turns window messages into the input
 * handlers. create fixes the order of setup, and show_page is the one place that sets tab latches,
 * which buttons show and which child boxes are visible. library_changed, scan_progress and
 * lyric_changed refresh cached rows and state, then repaint the parts affected. On Destroy the
 * child boxes are disconnected and the logic is released.
 */
#include "modules/dLibrary/library_window.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/trace.h"
#include "modules/dLibrary/model/lyric_editor.h"
#include "modules/panel/live_panels.h"
#include "modules/panel/panel_dialogs.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/skin/marquee_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>

namespace velmora::library {

namespace msg = velmora::messages;

namespace {

// The browser pane's width, and the gap between it and the song list.
constexpr int browser_width = 150;
constexpr int pane_gap = 6;
// The two states given to tab controls: latched for the shown page, released for the others.
constexpr int latched_state = 3;
constexpr int released_state = 0;

struct TabPlace {
    char const* control;
    Page page;
    char const* label;
    platform::Rect plain; // without a skin
};

// The same control names and plain places as tab_hits in library_input.cpp, with the words drawn
// in the plain look.
constexpr TabPlace tabs[] = {
    { "MLB_TAB_LIB", Page::Library, "LIBRARY", { 100, 8, 166, 28 } },
    { "MLB_TAB_LYRIC", Page::Lyric, "LYRICS", { 168, 8, 228, 28 } },
    { "MLB_TAB_EDITOR", Page::Editor, "EDITOR", { 230, 8, 290, 28 } },
};

// The page a button belongs to; none for the buttons every page shows.
std::optional<Page> page_of_button(std::string_view name)
{
    // The folder buttons belong to the library page and every MLB_EDIT_ button to the editor; any
    // other button shows on all pages.
    if (name == "MLB_ADD_FOLDER" || name == "MLB_REMOVE_FOLDER" || name == "MLB_RESCAN")
        return Page::Library;
    if (name.starts_with("MLB_EDIT_"))
        return Page::Editor;
    return std::nullopt;
}

QRect qt_rect(platform::Rect rect)
{
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

QString colour_name(platform::ColorRef colour)
{
    return panel::qt_color(colour).name();
}

// F5 in the editor marks the line under the cursor, as the MARK button does.
class EditorKeys final : public QObject {
public:
    explicit EditorKeys(LibraryWindow& window)
        : m_window(window)
    { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // F5 is consumed here, so the edit box never sees it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            m_window.mark_editor_line();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    LibraryWindow& m_window;
};

} // namespace

LibraryWindow::~LibraryWindow() = default;

LibraryWindow* LibraryWindow::create(binding::PanelHostBlock* host, int left, int top)
{
    // Held in a unique_ptr until keep takes it, so an early return frees the object.
    auto made = std::unique_ptr<LibraryWindow>(new LibraryWindow);
    LibraryWindow* self = made.get();
    // The window must exist before the logic is made and started with it.
    self->m_window = panel::LivePanels<LibraryWindow>::make_window(
        self, &LibraryWindow::on_message, panel_class, binding::media_library_caption, host);
    if (!self->m_window)
        return nullptr;
    self->m_logic = std::make_unique<LibraryLogic>(*self);
    // The children are made before apply_skin, because apply_skin lays them out and styles them.
    self->make_children();
    self->apply_skin(panel::PanelSkin::installed(panel_look));
    self->place(host, left, top);
    // The logic starts only after the window is placed and skinned.
    self->m_logic->start(self->m_window, host);
    self->show_page(Page::Library);
    return panel::LivePanels<LibraryWindow>::keep(std::move(made));
}

void LibraryWindow::place(binding::PanelHostBlock const* host, int left, int top)
{
    platform::Size const size = m_skin.size();
    platform::Rect const main = host ? platform::window_rect(host->main_window) : platform::Rect {};
    // Beside the play list, under the equalizer: right of the main window, below its bottom.
    platform::Point const at
        = main.is_empty() ? platform::Point { left, top } : platform::Point { main.right, main.bottom };
    platform::move_window(m_window, platform::Rect::from_size(at.x, at.y, size.width, size.height));
}

void LibraryWindow::make_children()
{
    QWidget* parent = panel::widget_of(m_window);
    if (!parent)
        return;
    // The boxes are parented to the panel's widget, so Qt deletes them along with it.
    m_search = new QLineEdit(parent);
    m_search->setPlaceholderText("Search");
    m_search->setClearButtonEnabled(true);
    QObject::connect(m_search, &QLineEdit::textChanged, [this](QString const& text) {
        if (m_logic)
            m_logic->set_search(text.toStdString());
    });
    m_editor = new QPlainTextEdit(parent);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setPlaceholderText("Lyric lines, one a line. Play the song, put the cursor on a line and press MARK "
                                 "(F5) as it is sung; WRITE puts the marked lyric into the file.");
    QObject::connect(m_editor, &QPlainTextEdit::textChanged, [this] {
        // m_setting_editor is set while text is loaded, so loading does not count as the user's
        // edit.
        if (m_logic && !m_setting_editor)
            m_logic->editor_edited();
    });
    m_editor_keys = std::make_unique<EditorKeys>(*this);
    m_editor->installEventFilter(m_editor_keys.get());
}

void LibraryWindow::apply_skin(panel::PanelSkin skin)
{
    m_buttons.reset(); // it refers to the old skin's controls
    m_skin = std::move(skin);
    m_lyric_style = m_skin.style_of("MLB_LYRIC");
    m_button_places.clear();
    // The home place of each "Controls" button is remembered, so show_page can move a hidden
    // button back to it.
    for (auto const& control : m_skin.controls())
        if (control->group == "Controls")
            m_button_places.emplace_back(control->name, platform::Point { control->xpos, control->ypos });
    m_buttons.emplace(m_skin.controls(), std::initializer_list<std::string_view> { "Controls" });
    lay_out();
    style_children();
    show_page(m_page);
    platform::Rect const now = platform::window_rect(m_window);
    platform::Size const size = m_skin.size();
    // The window keeps its position but takes the new skin's size.
    platform::move_window(m_window, platform::Rect::from_size(now.left, now.top, size.width, size.height));
    // A skin shapes the window with its face's region; the plain look uses an empty region.
    platform::set_window_region(m_window, m_skin.skinned() ? m_skin.face().region() : platform::Region {}, true);
    platform::invalidate_window(m_window);
}

void LibraryWindow::lay_out()
{
    m_body = m_skin.list_area();
    // Without an MLB_STATUS area, the status sits below the lists, starting 160 px in from their
    // left edge.
    m_status = m_skin.area_of("MLB_STATUS")
                   .value_or(platform::Rect { m_body.left + 160, m_body.bottom + 8, m_body.right, m_body.bottom + 32 });
    m_search_area = m_skin.area_of("MLB_SEARCH").value_or(platform::Rect { m_body.right - 200, 8, m_body.right, 28 });

    m_browser.set_area({ m_body.left, m_body.top, m_body.left + browser_width, m_body.bottom });
    m_browser.set_font(m_skin.font());
    m_browser.set_header_shown(false);
    m_browser.set_columns({ { 1, browser_width - panel::ListView::scroll_bar_width, 0 } });

    m_songs.set_area({ m_body.left + browser_width + pane_gap, m_body.top, m_body.right, m_body.bottom });
    m_songs.set_font(m_skin.font());
    int const width = m_songs.area().width() - panel::ListView::scroll_bar_width;
    // The fixed columns take 246 px and the title takes the rest, but never less than 80 px.
    int const fixed = 80 + 80 + 42 + 44;
    m_songs.set_columns({ { SongColumnTitle, std::max(80, width - fixed), 0 }, { SongColumnArtist, 80, 1 },
        { SongColumnAlbum, 80, 2 }, { SongColumnLength, 42, 3 }, { SongColumnLyrics, 44, 4 } });

    m_lyric.set_area(m_body);
    m_lyric.set_font(skin::make_font(
        m_lyric_style.font_face, m_lyric_style.height > 0 ? m_lyric_style.height : 14, m_lyric_style.weight));
    m_lyric.set_header_shown(false);
    m_lyric.set_columns({ { 1, m_body.width() - panel::ListView::scroll_bar_width, 0 } });

    if (m_search)
        m_search->setGeometry(qt_rect(m_search_area));
    if (m_editor)
        m_editor->setGeometry(qt_rect(m_body));
}

// The boxes take the skin's colours and font, so they sit in the face like the lists.
void LibraryWindow::style_children()
{
    auto const& style = m_skin.style();
    // The border is the text colour at alpha 90, so the boxes' edges stay faint.
    QString const sheet
        = QString("background: %1; color: %2; selection-background-color: %3; border: 1px solid %4;"
                  " border-radius: 4px;")
              .arg(colour_name(style.background_color), colour_name(style.normal_color),
                  colour_name(style.highlight_color), panel::qt_color(style.normal_color, 90).name(QColor::HexArgb));
    for (QWidget* child : { static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_editor) }) {
        if (!child)
            continue;
        child->setStyleSheet(sheet);
        child->setFont(m_skin.font());
    }
}

void LibraryWindow::show_page(Page page)
{
    m_page = page;
    for (auto const& tab : tabs)
        if (auto* control = m_skin.controls().find(tab.control))
            control->set_state(tab.page == page ? latched_state : released_state);
    for (auto const& [name, place] : m_button_places) {
        auto* control = m_skin.controls().find(name);
        if (!control)
            continue;
        auto const belongs = page_of_button(name);
        // A page's own buttons go back to their places, and buttons of other pages are hidden.
        if (!belongs || *belongs == page)
            control->move_to(place.x, place.y);
        else
            control->hide();
    }
    if (m_search)
        m_search->setVisible(page == Page::Library);
    if (m_editor)
        m_editor->setVisible(page == Page::Editor);
    // Entering the lyric page centres the view on the current line.
    if (page == Page::Lyric)
        lyric_changed();
    platform::invalidate_window(m_window);
}

platform::LResult LibraryWindow::on_message(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    platform::Point const point = platform::point_from_lparam(lparam);
    switch (message) {
    case msg::Paint:
        // wparam carries the drawing surface; a zero wparam draws nothing.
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
    case msg::LeftButtonDoubleClick:
        double_click(point.x, point.y);
        return 0;
    case msg::RightButtonUp:
        context_menu(point.x, point.y);
        return 0;
    case msg::MouseWheel: {
        platform::Rect const rect = platform::window_rect(m_window);
        // The wheel point is made relative to the window by taking away its rectangle's corner;
        // the delta is the signed high 16 bits of wparam.
        wheel(point.x - rect.left, point.y - rect.top, static_cast<std::int16_t>(wparam >> 16));
        return 0;
    }
    case msg::MouseLeave:
        if (m_buttons)
            m_buttons->cancel();
        platform::invalidate_window(m_window);
        return 0;
    case msg::KeyDown:
        key_down(static_cast<unsigned>(wparam));
        return 0;
    case msg::Close:
        close();
        return 0;
    case msg::PanelSkinChanged:
        // lparam points to the new skin description and wparam gives an int for it; 1 answers that
        // the skin was taken.
        if (!lparam)
            return 0;
        apply_skin(panel::PanelSkin::from(
            panel_look, *reinterpret_cast<skin::SkinDescription const*>(lparam), static_cast<int>(wparam)));
        return 1;
    case msg::Destroy:
        // The Qt signals capture this, so they are cut before the logic goes.
        if (m_search)
            QObject::disconnect(m_search, nullptr, nullptr, nullptr);
        if (m_editor)
            QObject::disconnect(m_editor, nullptr, nullptr, nullptr);
        m_logic.reset(); // its scanner and watcher stop
        return 0;
    default:
        // Every other message goes to the logic, which may give an answer.
        if (m_logic)
            if (auto const answer = m_logic->handle(message, wparam, lparam))
                return *answer;
        return 0;
    }
}

void LibraryWindow::paint(platform::DrawingSurface& surface)
{
    m_skin.paint_face(surface);
    if (m_buttons)
        m_buttons->paint(surface);
    if (!m_skin.skinned())
        paint_tabs(surface);
    if (m_logic) {
        switch (m_page) {
        case Page::Library:
            // The row adapters are built fresh for each paint from the current entries, query and
            // selection.
            m_browser.paint(surface, BrowseRows(m_browse_entries, m_logic->query()), m_skin.style());
            m_songs.paint(surface, SongRows(*m_logic, m_selected), m_skin.style());
            break;
        case Page::Lyric:
            m_lyric.paint(surface, LyricRows(m_logic->lyric()), m_lyric_style);
            break;
        case Page::Editor:
            break; // the editor box draws itself
        }
    }
    paint_status(surface);
}

// The plain look has no tab buttons: the tabs are drawn as words.
void LibraryWindow::paint_tabs(platform::DrawingSurface& surface) const
{
    QPainter& painter = surface.painter();
    painter.save();
    painter.setFont(m_skin.font());
    for (auto const& tab : tabs) {
        bool const chosen = tab.page == m_page;
        if (chosen)
            painter.fillRect(qt_rect(tab.plain), panel::qt_color(m_skin.style().highlight_color, 48));
        painter.setPen(panel::qt_color(chosen ? m_skin.style().highlight_color : m_skin.style().normal_color));
        painter.drawText(qt_rect(tab.plain), Qt::AlignCenter, tab.label);
    }
    painter.restore();
}

// Under the pages: the scan's progress and the library's size, the playing song's name on the
// lyric page, the edited song's file on the editor's.
void LibraryWindow::paint_status(platform::DrawingSurface& surface) const
{
    if (!m_logic || m_status.is_empty())
        return;
    QPainter& painter = surface.painter();
    painter.save();
    auto const& style = m_skin.style();
    painter.setFont(m_skin.font());
    painter.setPen(panel::qt_color(style.normal_color, 200));
    QRect const box = qt_rect(m_status);
    QString text;
    switch (m_page) {
    case Page::Library:
        if (m_scan.scanning) {
            // With no total known yet, the status says it is still looking and draws no bar fill.
            text = m_scan.total ? QString("Reading %1 of %2 songs...").arg(m_scan.done).arg(m_scan.total)
                                : QString("Looking for songs...");
            // The progress bar along the bottom of the status area.
            QRect const track(box.left(), box.bottom() - 4, box.width(), 4);
            painter.fillRect(track, panel::qt_color(style.normal_color, 40));
            // The fill is proportional: 30 of 120 songs done on a 200 px track gives 50 px.
            if (m_scan.total)
                painter.fillRect(QRect(track.left(), track.top(),
                                     static_cast<int>(track.width() * static_cast<double>(m_scan.done) / m_scan.total),
                                     track.height()),
                    panel::qt_color(style.highlight_color));
        } else if (!m_logic->has_database()) {
            text = "The library cannot be opened.";
        } else {
            text = QString("%1 songs shown").arg(m_logic->songs().size());
            if (!m_scan.error.empty())
                text += QString(" (the last scan failed: %1)").arg(QString::fromStdString(m_scan.error));
        }
        break;
    case Page::Lyric: {
        auto const& lyric = m_logic->lyric();
        text = lyric.has_lyrics() ? panel::qt_text(lyric.artist()) + " - " + panel::qt_text(lyric.title())
                                  : QString("No lyrics for the playing song");
        break;
    }
    case Page::Editor:
        text = m_logic->editor_path().empty() ? QString("LOAD takes the playing song's lyric")
                                              : panel::qt_text(m_logic->editor_path());
        if (m_logic->editor_busy())
            text = "* " + text;
        break;
    }
    // The text stops 5 px short of the bottom, clear of the bar, and long text is elided in the
    // middle.
    painter.drawText(box.adjusted(0, 0, 0, -5), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(painter.font()).elidedText(text, Qt::ElideMiddle, box.width()));
    painter.restore();
}

void LibraryWindow::library_changed()
{
    if (!m_logic)
        return;
    m_browse_entries = browse_entries(*m_logic);
    // A selection past the end of the new song list is dropped.
    if (m_selected && *m_selected >= m_logic->songs().size())
        m_selected.reset();
    // A zero scroll with the new counts checks each view's position against its new row count.
    m_songs.scroll_by(0, m_logic->songs().size());
    m_browser.scroll_by(0, m_browse_entries.size());
    platform::invalidate_window(m_window);
}

void LibraryWindow::scan_progress(LibraryScanner::Status const& status)
{
    m_scan = status;
    platform::invalidate_window(m_window, m_status);
}

void LibraryWindow::lyric_changed()
{
    if (!m_logic)
        return;
    auto const& lyric = m_logic->lyric();
    // The view centres on the current line, or goes to the top when there is none.
    if (auto const current = lyric.current())
        m_lyric.centre_on(*current, lyric.size());
    else
        m_lyric.scroll_to(0, lyric.size());
    // The library page shows no lyric, so there is nothing to repaint there.
    if (m_page != Page::Library)
        platform::invalidate_window(m_window);
}

std::string LibraryWindow::editor_text()
{
    return m_editor ? panel::from_qt(m_editor->toPlainText()) : std::string();
}

void LibraryWindow::settings_changed(settings::Settings const& settings)
{
    // std::exchange lets only the first settings call show the window; later calls never change
    // its visibility.
    if (!std::exchange(m_shown_once, true) && settings.library_shown)
        platform::set_window_visible(m_window, true);
}

void LibraryWindow::report(std::string_view message)
{
    platform::message_box(m_window, message, binding::media_library_caption, platform::MbOk | platform::MbIconWarning);
}

void LibraryWindow::load_editor()
{
    if (!m_logic || !m_editor)
        return;
    std::string const text = m_logic->open_editor();
    // The flag wraps setPlainText, so loading does not report an edit.
    m_setting_editor = true;
    m_editor->setPlainText(panel::qt_text(text));
    m_setting_editor = false;
    m_editor->moveCursor(QTextCursor::Start);
    m_editor->setFocus();
    platform::invalidate_window(m_window, m_status);
}

void LibraryWindow::mark_editor_line()
{
    if (!m_logic || !m_editor)
        return;
    auto const time = m_logic->play_time();
    // Without a play time there is nothing to mark the line with, so the user is told instead.
    if (!time) {
        report("Marking takes the play time: play the song first.");
        return;
    }
    int const line = m_editor->textCursor().blockNumber();
    std::string const marked = mark_line(editor_text(), static_cast<std::size_t>(line), *time);
    m_editor->setPlainText(panel::qt_text(marked)); // textChanged: the editor is busy
    // The cursor moves on to the next line, ready for the next mark.
    QTextCursor cursor(m_editor->document()->findBlockByNumber(std::min(line + 1, m_editor->blockCount() - 1)));
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    platform::invalidate_window(m_window, m_status);
}

void LibraryWindow::write_editor()
{
    if (m_logic)
        m_logic->write_edited_lyric();
    platform::invalidate_window(m_window);
}

void LibraryWindow::close()
{
    // The main window shows and hides the panel; when it does not answer, the panel hides itself.
    auto const* host = m_logic ? m_logic->host() : nullptr;
    // The main window is asked to toggle the panel first; if the panel is still visible after
    // that, it hides itself.
    if (host && platform::is_window(host->main_window))
        platform::send_message(host->main_window, msg::Command, msg::CommandToggleLibrary);
    if (platform::is_window(m_window) && platform::is_window_visible(m_window))
        platform::set_window_visible(m_window, false);
}

} // namespace velmora::library
