/*
 * Keeps the current song's lyrics for the controller. It reads them from the file through the
 * reader module, loads them into a document, hands the line texts to the media library panel and
 * publishes them into shared memory. When a song is left, changed lyrics become a pending write
 * through the marking helper, and that write is finished when the next song starts, after the new
 * song's lyrics are in place. tick and seek move the document's current line by the play time,
 * corrected for the user's offset and the time base.
 */
#include "player/controller/file_lyrics.h"

#include "common/messages.h"
#include "common/song_kind.h"
#include "player/lyrics/published_block.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace velmora::controller {

using namespace messages;

namespace {

constexpr int text_no_title = 8; // sz_no_title

} // namespace

// Forwards the marking helper's message boxes to the player view; requests for the wait cursor are
// ignored.
class FileLyrics::Boxes final : public lyrics::MessageBoxes {
public:
    explicit Boxes(PlayerView& view)
        : m_view(view)
    { }
    int message_box(std::string const& text, std::string const& caption, unsigned style) override
    {
        return m_view.message_box(text, caption, style);
    }
    void show_wait_cursor(bool) override { }

private:
    PlayerView& m_view;
};

// m_marking receives *m_boxes, which requires m_boxes to be declared before m_marking, since
// members are initialised in declaration order.
FileLyrics::FileLyrics(Parts parts)
    : m_parts(parts)
    , m_boxes(std::make_unique<Boxes>(*parts.view))
    , m_marking(m_tag_library, *parts.lyric_panels, *m_boxes, *parts.texts)
{ }

FileLyrics::~FileLyrics() = default;

void FileLyrics::leave_song(SongRecord const& leaving, std::string_view next_path, bool selected_song)
{
    lyrics::LeavingSong const song { leaving.path, leaving.play_list_index, m_from_file };
    bool const has_document = m_document.kind() != lyrics::LyricKind::Empty;
    // The document is offered only when it holds lyrics; the answer is an optional pending write
    // that finish_leaving completes later.
    m_pending = lyrics::leave_song(has_document ? &m_document : nullptr, song, next_path,
        selected_song ? lyrics::LeaveTrigger::SelectedSong : lyrics::LeaveTrigger::OtherSong, m_offset.milliseconds(),
        m_marking);
    // Lyrics without a file of their own (a radio title's) are never written anywhere.
    if (m_pending && m_pending->path.empty())
        m_pending.reset();
    // The play list hears the leaving entry's state now, or once its lyrics are written.
    if (!m_pending && !song.path.empty())
        m_parts.lyric_panels->lyric_status_changed(song.playlist_index, song.path);
}

void FileLyrics::keep_changed_sync(SongRecord const& song)
{
    // Only the current song's document may be saved, so a record for any other path is ignored.
    if (!is_song(song.path))
        return;
    lyrics::LeavingSong const leaving { song.path, song.play_list_index, m_from_file };
    lyrics::save_changed_sync(m_document, leaving, m_offset.milliseconds(), m_marking);
}

// A stream has no file to write into.
void FileLyrics::fetch_lyrics(SongRecord const& song)
{
    if (song.path[0] == '\0' || common::names_stream(song.path))
        return;
    m_marking.auto_fetch(song.artist, song.title, song.path, song.play_list_index);
}

// The kind of lyrics deleted is the kind the file carries.
void FileLyrics::delete_lyrics(std::string const& path)
{
    if (path.empty())
        return;
    // Asking the file means deletion uses the kind actually stored there, not the document's kind;
    // any mode other than line- or word-timed gives DeleteKind::None.
    int const mode = m_reader.ensure().get_tqs_lyrics_mode(path.c_str());
    auto const kind = mode == TQSLyricsLineTimed                ? lyrics::DeleteKind::LineTimed
        : mode == TQSLyricsWordTimed || mode == TQSLyricsBinary ? lyrics::DeleteKind::WordTimed
                                                                : lyrics::DeleteKind::None;
    m_marking.delete_lyrics(path, kind);
}

std::optional<int> FileLyrics::line_start_ms(int line) const
{
    auto const& lines = m_document.lines();
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size())
        return std::nullopt;
    // Line times are in hundredths of a second: a line at 1234 with a +200 ms offset starts at
    // 12340 - 200 = 12140 ms. The 64-bit arithmetic and the clamp keep a large time from
    // overflowing and keep the result from going negative.
    std::int64_t const position
        = std::int64_t { lines[static_cast<std::size_t>(line)].time } * 10 - m_offset.milliseconds();
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, INT32_MAX));
}

void FileLyrics::reset_displays(std::string_view next_path)
{
    // Moving to the same path keeps the lyrics; any other path clears the document, the offset and
    // the time base.
    if (is_song(next_path))
        return;
    m_document.clear_all();
    m_offset.reset();
    m_from_file = false;
    m_time_base = 0;
}

bool FileLyrics::is_song(std::string_view path) const
{
    return m_document.kind() != lyrics::LyricKind::Empty && !path.empty() && m_document.song_key() == path;
}

publication::ArtistAndTitle FileLyrics::captions(SongRecord const& song) const
{
    return publication::split_artist_and_title(song.artist, song.title, m_parts.texts->text(text_no_title));
}

int FileLyrics::song_started(SongRecord const& song)
{
    int mode = TQSLyricsNone;
    // A restart reuses the document instead of reading the file again, and its kind is taken as
    // the mode. This relies on LyricKind's values matching the reader's mode numbers.
    if (restart_same_song(song)) {
        mode = static_cast<int>(m_document.kind());
    } else {
        mode = file_lyric_mode(song);
        // A file that reports lyrics whose text does not load counts as having none, and 0 is then
        // answered.
        if (mode == TQSLyricsNone || !load_from_file(song)) {
            show_no_lyrics(song);
            mode = TQSLyricsNone;
        }
    }
    // The leaving song's pending write is finished only after the new song's lyrics have been
    // loaded or reported missing.
    finish_leaving();
    return mode;
}

bool FileLyrics::restart_same_song(SongRecord const& song)
{
    if (!is_song(song.path))
        return false;
    // Rewinds the document to its first line for the restart.
    m_document.set_current_index(0);
    hand_text_list(captions(song));
    return true;
}

int FileLyrics::file_lyric_mode(SongRecord const& song)
{
    int const mode = m_reader.ensure().get_tqs_lyrics_mode(song.path);
    // Only modes from TQSLyricsLineTimed to TQSLyricsBinary pass; anything else, including the 0 a
    // missing module answers, becomes TQSLyricsNone.
    return mode >= TQSLyricsLineTimed && mode <= TQSLyricsBinary ? mode : TQSLyricsNone;
}

void FileLyrics::show_no_lyrics(SongRecord const& song)
{
    auto const names = captions(song);
    m_parts.publication->publish_no_lyric(names.artist, names.title, {}, *m_parts.texts);
    m_parts.panels->send(binding::media_library_caption, PanelLyricTextList, 0, 0);
}

void FileLyrics::drop_lyrics()
{
    // The earlier state is read before clearing, so the published memory and the panel are touched
    // only when lyrics had been shown.
    bool const had_lyrics = m_document.kind() != lyrics::LyricKind::Empty;
    m_document.clear_all();
    m_offset.reset();
    m_from_file = false;
    m_time_base = 0;
    if (!had_lyrics)
        return;
    m_parts.publication->memory().set_lyric_kind(publication::NoLyric);
    m_parts.publication->memory().clear_data();
    m_parts.panels->send(binding::media_library_caption, PanelLyricTextList, 0, 0);
}

void FileLyrics::finish_leaving()
{
    if (m_pending) {
        lyrics::finish_leaving(*m_pending, m_marking, *m_parts.lyric_panels);
        m_pending.reset();
    }
}

bool FileLyrics::load_from_file(SongRecord const& song)
{
    // The record belongs to the reader module and is only read here; its text is parsed into the
    // document before anything is published.
    auto const* record = static_cast<TQSDataCls const*>(m_reader.ensure().get_tqs_data_cls(song.path));
    if (!record || !record->text)
        return false;
    if (!m_document.load(m_parts.owner, std::string_view(record->text), song.path))
        return false;
    m_from_file = true;
    m_time_base = 0;
    auto const names = captions(song);
    hand_text_list(names);
    publish(names, *record);
    return true;
}

bool FileLyrics::load_text(SongRecord const& song, std::string_view text, std::string const& key,
    std::string_view word_timed_data, bool from_file)
{
    // Parsing into a local first leaves the current document untouched when the text does not
    // load.
    lyrics::LyricDocument loaded;
    if (!loaded.load(m_parts.owner, text, key))
        return false;
    m_document = std::move(loaded);
    m_from_file = from_file;
    m_offset.reset();
    auto const names = captions(song);
    hand_text_list(names);
    // The block takes the same record a file's lyrics would give.
    std::string const plain(text);
    // The kind comes from the loaded document, not from the caller. The data pointer refers into
    // the caller's view and is used only during publish below.
    TQSDataCls const record { plain.c_str(), reinterpret_cast<std::uint8_t const*>(word_timed_data.data()),
        static_cast<std::int32_t>(word_timed_data.size()),
        m_document.kind() == lyrics::LyricKind::WordTimed ? TQSLyricsWordTimed : TQSLyricsLineTimed };
    publish(names, record);
    return true;
}

bool FileLyrics::mark_into_file(std::string_view text, std::string const& path, int playlist_index)
{
    lyrics::LyricDocument chosen;
    // This document is parsed only to get its kind and text for writing; the current song's
    // document is not changed.
    if (path.empty() || !chosen.load(0, text, path))
        return false;
    auto const written = chosen.text();
    bool const done = written && m_marking.mark(chosen.kind(), *written, path) != 0;
    // The play list hears about the entry whether or not the write succeeded.
    m_parts.lyric_panels->lyric_status_changed(playlist_index, path);
    return done;
}

// The media library panel receives the line texts; it owns the list from then on.
void FileLyrics::hand_text_list(publication::ArtistAndTitle const& names)
{
    // The panel's presence is checked before release() gives up ownership of the list, so the list
    // is never handed to a panel that is not there.
    if (!m_parts.panels->find(binding::media_library_caption))
        return;
    auto list = m_document.text_list();
    if (!list)
        return;
    list->artist = names.artist;
    list->title = names.title;
    m_parts.panels->send(
        binding::media_library_caption, PanelLyricTextList, 0, reinterpret_cast<platform::LParam>(list.release()));
}

void FileLyrics::publish(publication::ArtistAndTitle const& names, TQSDataCls const& record)
{
    auto& memory = m_parts.publication->memory();
    // Line-timed text is rebuilt into a frame with a fresh random key. Word-timed records publish
    // their raw bytes instead, with a negative length treated as 0 and a null data pointer leaving
    // the data cleared.
    if (record.kind == TQSLyricsLineTimed) {
        auto frame = lyrics::build_published_frame(record.text, lyrics::random_published_key());
        memory.set_data(std::span(reinterpret_cast<std::byte const*>(frame.data()), frame.size()));
        memory.set_lyric_kind(publication::LineTimedFrame);
        memory.set_message("");
    } else {
        memory.clear_data();
        auto const length = static_cast<std::size_t>(std::max(record.length, 0));
        if (record.data)
            memory.set_data(std::span(reinterpret_cast<std::byte const*>(record.data), length));
        memory.set_lyric_kind(publication::WordTimedData);
    }
    memory.set_artist(names.artist);
    memory.set_title(names.title);
    // The change toggle is flipped last, after every field has been set, and it carries the
    // document's line count.
    m_parts.publication->flip_change_toggle(line_count());
}

void FileLyrics::stream_started(SongRecord const& song)
{
    m_document.clear_all();
    m_from_file = false;
    m_time_base = 0;
    auto const names = captions(song);
    m_parts.publication->publish_no_lyric(names.artist, names.title, {}, *m_parts.texts);
    m_parts.panels->send(binding::media_library_caption, PanelLyricTextList, 0, 0);
}

// The user's nudge moves the lyric against the music: +200 ms shows every line 0.2 s earlier.
std::uint32_t FileLyrics::synchronised_time(std::int32_t play_time_ms) const
{
    // A play time of 0 or below gives 0. Otherwise, at 5000 ms with base 0 and offset +200 the
    // result is 5200; at 100 ms with offset -300 the max brings the result to 0.
    if (play_time_ms <= 0)
        return 0;
    return static_cast<std::uint32_t>(
        std::max<std::int64_t>(std::int64_t { play_time_ms } - m_time_base + m_offset.milliseconds(), 0));
}

std::int32_t FileLyrics::sync_offset() const
{
    // The difference is computed in 64 bits and clamped, so offset minus base cannot wrap in the
    // 32-bit answer.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t { m_offset.milliseconds() } - m_time_base,
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void FileLyrics::tick(std::int32_t play_time_ms)
{
    // Without loaded lyrics the play time moves nothing.
    if (m_document.kind() != lyrics::LyricKind::Empty)
        m_document.advance(synchronised_time(play_time_ms));
}

void FileLyrics::seek(std::int32_t play_time_ms)
{
    if (m_document.kind() != lyrics::LyricKind::Empty)
        m_document.seek(synchronised_time(play_time_ms));
}

} // namespace velmora::controller
