#pragma once
// The lyric search window: for one song at a time, the user types an artist and a title,
// chooses word-timed or line-timed lyrics, searches, picks the artist when several match, and
// opens one of the listed songs. The lyric goes to the main window (SearchWindowChosenLyric),
// which loads it when the song is playing and otherwise writes it into the song's file.
//
// A plain dialog that fits the desktop (no skin has a section for it). It stays open after a
// lyric was sent, so another can be tried. Closing it forgets the search in flight: its replies
// change nothing. Message boxes and the artist choice open from the window's own queue, never
// inside the HTTP library's delivery.

#include "common/language.h"
#include "player/binding/panel_contract.h"
#include "player/service/lyric_search.h"

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velmora::searchwindow {

// The artist choice: a list of names, OK and Cancel.
class ArtistChoiceDialog final : public QDialog {
public:
    ArtistChoiceDialog(QWidget* parent, std::vector<service::LyricSearchResult> const& artists, QString const& title);
    // The row chosen, -1 when none is.
    int chosen_row() const;
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
};

class LyricSearchWindow final : public QDialog, private service::LyricSearchListener {
public:
    struct Parts {
        platform::WindowHandle main_window { 0 }; // receives the chosen lyric
        service::ServiceTransport* transport { nullptr };
        service::ServiceHosts hosts;
        common::LanguageTable const* texts { nullptr };
    };

    explicit LyricSearchWindow(Parts, QWidget* parent = nullptr);
    ~LyricSearchWindow() override;

    // Shows the window for the song: artist and title from its tags (cleaned as the word-timed
    // search cleans them), the list emptied.
    void open_for(binding::SongRecord const&);
    binding::SongRecord const& song() const { return m_song; }

    // What tests and the user's hands reach.
    QComboBox* artist_box() const { return m_artist; }
    QComboBox* title_box() const { return m_title; }
    QRadioButton* word_timed_choice() const { return m_word_timed; }
    QRadioButton* line_timed_choice() const { return m_line_timed; }
    QPushButton* search_button() const { return m_search_button; }
    QPushButton* open_button() const { return m_open_button; }
    QTreeWidget* results() const { return m_results; }
    QLabel* working_label() const { return m_working; }
    QLabel* status_label() const { return m_status; }
    service::LyricSearch& search() { return *m_search; }

    void search_now();
    void open_selected();

protected:
    void done(int result) override;

private:
    // LyricSearchListener.
    void working(bool) override;
    void artists_found(std::vector<service::LyricSearchResult> const&) override;
    void titles_found(std::vector<service::LyricSearchResult> const&) override;
    void lyric_found(service::SearchMode, std::string const& text, std::string const& received) override;
    void nothing_found() override;

    QString text(char const* key, char const* fallback = "") const;
    void notice(char const* key, char const* caption_key, char const* fallback);
    void remember(QComboBox*);

    Parts m_parts;
    std::unique_ptr<service::LyricSearch> m_search;
    binding::SongRecord m_song {};
    QComboBox* m_artist;
    QComboBox* m_title;
    QRadioButton* m_word_timed;
    QRadioButton* m_line_timed;
    QPushButton* m_search_button;
    QPushButton* m_open_button;
    QTreeWidget* m_results;
    QLabel* m_working;
    QLabel* m_status;
};

} // namespace velmora::searchwindow
