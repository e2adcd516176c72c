/*
 * Builds the lyric search dialog and drives a service::LyricSearch, receiving its replies as that
 * search's listener. open_for loads a song's cleaned tags into the boxes. search_now and
 * open_selected start requests, and the listener callbacks show the busy label, fill the result
 * list, offer an artist choice or report that nothing matched. A found lyric is posted to the main
 * window in a heap object whose ownership passes with the message. Every visible text comes from
 * the language table, with built-in English when it has none.
 */
#include "player/searchwindow/lyric_search_window.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "platform/gui/code_page_text.h"
#include "player/controller/lyric_flow.h"
#include "player/controller/song_record.h"
#include "player/service/search_terms.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora::searchwindow {
namespace {

using platform::to_qstring;

// Each combo box keeps at most 10 recent entries.
constexpr int history_size = 10;
// A result's song id rides on the kind column under this role.
constexpr int song_id_role = Qt::UserRole;

enum Column : int {
    ColumnKind = 0,
    ColumnTitle = 1,
    ColumnArtist = 2,
    ColumnLength = 3,
};

std::string from_qstring(QString const& text)
{
    // Qt text is taken as UTF-8 and converted for the service calls.
    return common::from_utf8(text.toStdString());
}

// The length text becomes seconds and is shown as m:ss; 245 seconds show as "4:05". An empty
// length stays empty.
QString length_shown(std::string const& mmss)
{
    if (mmss.empty())
        return {};
    int const seconds = service::length_text_seconds(mmss);
    return QString::asprintf("%d:%02d", seconds / 60, seconds % 60);
}

} // namespace

ArtistChoiceDialog::ArtistChoiceDialog(
    QWidget* parent, std::vector<service::LyricSearchResult> const& artists, QString const& title)
    : QDialog(parent)
    , m_list(new QListWidget(this))
{
    setWindowTitle(title);
    for (auto const& artist : artists)
        m_list->addItem(to_qstring(artist.artist));
    // The first artist is preselected, so OK without a click picks it; on an empty list the row
    // stays -1.
    m_list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

int ArtistChoiceDialog::chosen_row() const
{
    return m_list->currentRow();
}

LyricSearchWindow::LyricSearchWindow(Parts parts, QWidget* parent)
    : QDialog(parent)
    , m_parts(std::move(parts))
    , m_artist(new QComboBox(this))
    , m_title(new QComboBox(this))
    , m_word_timed(new QRadioButton(this))
    , m_line_timed(new QRadioButton(this))
    , m_search_button(new QPushButton(this))
    , m_open_button(new QPushButton(this))
    , m_results(new QTreeWidget(this))
    , m_working(new QLabel(this))
    , m_status(new QLabel(this))
{
    // Made in the body, after every widget member exists, because the window itself is the
    // listener its replies call. The cast selects the private base.
    m_search = std::make_unique<service::LyricSearch>(
        *m_parts.transport, m_parts.hosts, static_cast<service::LyricSearchListener&>(*this));
    setWindowTitle(text("sz_lyric_search_wndname", "Search"));
    for (auto* box : { m_artist, m_title }) {
        box->setEditable(true);
        // The boxes never add entries by themselves; remember keeps their history.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(16);
        // Enter in either box searches.
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this] { search_now(); });
    }
    m_word_timed->setText(text("sz_lyric_search_caption_noreabang", "Wave"));
    m_line_timed->setText(text("sz_lyric_search_caption_general", "Line"));
    m_word_timed->setChecked(true);
    m_search_button->setText(text("sz_lyric_search_search", "Search"));
    // No button becomes the dialog's default, so Enter in a box reaches only returnPressed.
    m_search_button->setAutoDefault(false);
    m_open_button->setText(text("sz_lyric_search_marking", "Marking"));
    m_open_button->setAutoDefault(false);
    connect(m_search_button, &QPushButton::clicked, this, [this] { search_now(); });
    connect(m_open_button, &QPushButton::clicked, this, [this] { open_selected(); });

    m_results->setColumnCount(4);
    m_results->setHeaderLabels({ QString(), text("sz_lyric_search_list_title", "Title"),
        text("sz_lyric_search_list_artist", "Artist"), text("sz_lyric_search_list_time", "Time") });
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    // The title column takes the spare width; the kind column fits its icon.
    m_results->header()->setSectionResizeMode(ColumnTitle, QHeaderView::Stretch);
    m_results->header()->setSectionResizeMode(ColumnKind, QHeaderView::ResizeToContents);
    connect(m_results, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item)
            open_selected();
    });
    m_working->setText(text("sz_lyric_search_working", "Searching..."));
    m_working->setVisible(false);

    auto* close = new QPushButton(text("sz_lyric_search_close", "Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(text("sz_lyric_search_artist", "Artist"), this), 0, 0);
    fields->addWidget(m_artist, 0, 1);
    fields->addWidget(new QLabel(text("sz_lyric_search_title", "Title"), this), 1, 0);
    fields->addWidget(m_title, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(m_word_timed);
    modes->addWidget(m_line_timed);
    modes->addStretch();
    modes->addWidget(m_search_button);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_working);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_open_button);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(modes);
    layout->addWidget(m_results, 1);
    layout->addLayout(bottom);

    // Fits the desktop: at most the screen's free area.
    QSize size(560, 400);
    // Without a primary screen the 560 by 400 size is kept.
    if (auto* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
}

LyricSearchWindow::~LyricSearchWindow() = default;

QString LyricSearchWindow::text(char const* key, char const* fallback) const
{
    // Without a language table every text is its fallback.
    std::string const value = m_parts.texts ? m_parts.texts->text(std::string_view(key)) : std::string();
    // A language file that leaves a text empty (or lacks it) gets the built-in English.
    if (value.empty() || value == common::missing_language_text)
        return QString::fromUtf8(fallback);
    return to_qstring(value);
}

void LyricSearchWindow::open_for(binding::SongRecord const& song)
{
    // Cancelled before the song changes, so a reply to the previous search cannot act on the new
    // song.
    m_search->cancel();
    m_song = song;
    service::SongTexts const texts { song.artist, song.title, controller::display_name(song.path) };
    auto const pair = service::word_timed_search_pair(texts);
    m_artist->setEditText(to_qstring(pair.artist));
    m_title->setEditText(to_qstring(pair.title));
    m_results->clear();
    m_status->setText(to_qstring(controller::display_name(song.path)));
    show();
    raise();
    activateWindow();
    m_artist->setFocus();
}

void LyricSearchWindow::remember(QComboBox* box)
{
    // Moves the typed text to the top: history [b, a] with "a" typed becomes [a, b]. Past 10
    // entries the oldest are dropped. The edit text is set again because removing and inserting
    // items can change it.
    QString const value = box->currentText().trimmed();
    if (value.isEmpty())
        return;
    if (int const at = box->findText(value); at >= 0)
        box->removeItem(at);
    box->insertItem(0, value);
    while (box->count() > history_size)
        box->removeItem(box->count() - 1);
    box->setEditText(value);
}

void LyricSearchWindow::search_now()
{
    // An artist is required; the title may be empty.
    std::string const artist = from_qstring(m_artist->currentText().trimmed());
    if (artist.empty()) {
        notice("sz_msg_box_search_artistname_input", "sz_msg_box_caption", "Type the name of an artist.");
        return;
    }
    // Both texts go into the history before the list is emptied and the search starts.
    remember(m_artist);
    remember(m_title);
    m_results->clear();
    auto const mode = m_line_timed->isChecked() ? service::SearchMode::LineTimed : service::SearchMode::WordTimed;
    // A search that cannot start is reported at once as nothing found.
    if (!m_search->search(artist, from_qstring(m_title->currentText().trimmed()), mode))
        nothing_found();
}

void LyricSearchWindow::open_selected()
{
    auto* item = m_results->currentItem();
    // A current item can exist without being selected; that also counts as nothing chosen.
    if (!item || !item->isSelected()) {
        notice("sz_item_not_selected_file", "sz_msg_box_caption", "NOT SELECTED");
        return;
    }
    // The id stored by titles_found names the song to open.
    if (!m_search->open(item->data(ColumnKind, song_id_role).toInt()))
        nothing_found();
}

void LyricSearchWindow::done(int result)
{
    // Closed: what is still on its way changes nothing.
    m_search->cancel();
    QDialog::done(result);
}

void LyricSearchWindow::notice(char const* key, char const* caption_key, char const* fallback)
{
    QMessageBox::information(this, text(caption_key, "Velmora"), text(key, fallback));
}

void LyricSearchWindow::working(bool busy)
{
    m_working->setVisible(busy);
}

void LyricSearchWindow::artists_found(std::vector<service::LyricSearchResult> const& artists)
{
    if (artists.size() < 2)
        return; // none: the search ends; one: it goes on by itself
    ArtistChoiceDialog choice(this, artists, text("sz_lyric_search_artist", "Artist"));
    // Cancel, or a dialog with no row chosen, ends the search without a message.
    if (choice.exec() != QDialog::Accepted || choice.chosen_row() < 0)
        return;
    // The dialog listed the artists in this same order, so its row indexes this vector.
    auto const& chosen = artists[static_cast<std::size_t>(choice.chosen_row())];
    if (!m_search->choose_artist(chosen.song_id))
        nothing_found();
}

void LyricSearchWindow::titles_found(std::vector<service::LyricSearchResult> const& titles)
{
    m_results->clear();
    // The icon marks the kind of lyric searched: a speaker for word-timed, a file for line-timed.
    bool const word_timed = m_search->mode() == service::SearchMode::WordTimed;
    QIcon const icon = style()->standardIcon(word_timed ? QStyle::SP_MediaVolume : QStyle::SP_FileIcon);
    for (auto const& title : titles) {
        auto* item = new QTreeWidgetItem(m_results);
        item->setIcon(ColumnKind, icon);
        item->setData(ColumnKind, song_id_role, title.song_id);
        item->setText(ColumnTitle, to_qstring(title.title));
        item->setText(ColumnArtist, to_qstring(title.artist));
        item->setText(ColumnLength, length_shown(title.length));
    }
    // The first result becomes current, so Marking works without a click.
    if (m_results->topLevelItemCount() > 0)
        m_results->setCurrentItem(m_results->topLevelItem(0));
}

void LyricSearchWindow::lyric_found(service::SearchMode mode, std::string const& lyric, std::string const& received)
{
    // The lyric crosses to the main window as a heap object whose pointer rides in the message. It
    // is released only when the post succeeds; then the receiver owns it, otherwise unique_ptr
    // frees it here.
    auto chosen = std::make_unique<controller::ChosenLyric>();
    chosen->mode = static_cast<int>(mode);
    chosen->text = lyric;
    // The received data is kept for word-timed lyrics only.
    if (mode == service::SearchMode::WordTimed)
        chosen->received = received;
    chosen->song = m_song;
    if (platform::post_message(m_parts.main_window, messages::SearchWindowChosenLyric,
            static_cast<platform::WParam>(mode), reinterpret_cast<platform::LParam>(chosen.get())))
        chosen.release();
    // The status shows the chosen title, an arrow and the song's file name.
    if (auto* item = m_results->currentItem())
        m_status->setText(
            item->text(ColumnTitle) + QStringLiteral(" \u2192 ") + to_qstring(controller::display_name(m_song.path)));
}

void LyricSearchWindow::nothing_found()
{
    // The search has ended, so the busy label goes before the message box opens.
    m_working->setVisible(false);
    notice("sz_lyric_search_no_matching", "sz_lyric_search_caption_result", "Not Matched..");
}

} // namespace velmora::searchwindow
