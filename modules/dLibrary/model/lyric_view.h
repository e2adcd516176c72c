#pragma once
// The lyric of the playing song as the panel's lyric list shows it: the line texts the player
// hands over (3789), the current line it announces (3790), and where each line came from in
// the player's lyric document, so that a picked line is sought by the right time.

#include "player/lyrics/lyric_text_list.h"

#include <memory>
#include <optional>
#include <string>

namespace velmora::library {

class LyricView {
public:
    // Takes the list the player handed over (null: the song has no lyrics).
    void take(std::unique_ptr<lyrics::LyricTextList>);
    // A new song started (or a search for its lyrics began): the old lyric goes.
    void clear();
    // The document line that became current; the shown line follows it.
    void set_current_document_line(int line);

    bool has_lyrics() const { return m_list && !m_list->lines.empty(); }
    std::size_t size() const { return m_list ? m_list->lines.size() : 0; }
    std::string const& line(std::size_t index) const { return m_list->lines[index]; }
    std::optional<std::size_t> current() const { return m_current; }
    std::string artist() const { return m_list ? m_list->artist : std::string(); }
    std::string title() const { return m_list ? m_list->title : std::string(); }
    // The document line of a shown line (what the player seeks by), or none.
    std::optional<int> document_line(std::size_t index) const;

private:
    std::unique_ptr<lyrics::LyricTextList> m_list;
    std::optional<std::size_t> m_current;
};

} // namespace velmora::library
