/*
 * Keeps the playing song's publication on top of SharedSongMemory. create maps the block and
 * writes -1 into the change toggle. flip_change_toggle then advances the toggle and stores the
 * line count, and publish_no_lyric fills the kind, the data, the names and the message for a song
 * without lyrics. split_artist_and_title derives the names when the tags give no artist.
 */
#include "player/publication/song_publication.h"

#include "common/codepage.h"

namespace velmora::publication {

namespace {

constexpr int untitled_text = 8; // language text for a song without a title
constexpr int no_lyric_text = 2; // "no lyric exists."
constexpr std::string_view unknown_artist = "Unknown";

} // namespace

ArtistAndTitle split_artist_and_title(std::string_view artist, std::string_view title, std::string_view untitled)
{
    if (!artist.empty())
        return { std::string(artist), std::string(title) };
    // "Foo - Bar" has its hyphen at 4: before is "Foo ", after is " Bar", and one blank trimmed on
    // each side gives "Foo" and "Bar".
    auto const hyphen = common::find_character(title, '-');
    if (hyphen == std::string_view::npos)
        return { std::string(unknown_artist), std::string(title.empty() ? untitled : title) };

    auto before = title.substr(0, hyphen);
    auto after = title.substr(hyphen + 1);
    if (before.ends_with(' '))
        before.remove_suffix(1);
    if (after.starts_with(' '))
        after.remove_prefix(1);
    // Keeps room for the NUL in the 260-byte artist field.
    before = before.substr(0, common::cut_length(before, artist_size - 1));
    return { std::string(before), std::string(after) };
}

bool SongPublication::create(std::string_view name)
{
    // Reset first, so a failed create leaves the toggle at -1.
    m_change_toggle = -1;
    if (!m_memory.create(name))
        return false;
    m_memory.set_change_toggle(m_change_toggle);
    return true;
}

std::int32_t SongPublication::flip_change_toggle(std::int32_t line_count)
{
    // -1 goes to 0; after that 0 and 1 swap on each call.
    m_change_toggle = m_change_toggle == -1 ? 0 : 1 - m_change_toggle;
    m_memory.set_change_toggle(m_change_toggle);
    m_memory.set_line_count(line_count);
    return m_change_toggle;
}

void SongPublication::publish_no_lyric(
    std::string_view artist, std::string_view title, std::string_view message, common::LanguageTable const& texts)
{
    auto const names = split_artist_and_title(artist, title, texts.text(untitled_text));
    m_memory.set_lyric_kind(NoLyric);
    m_memory.clear_data();
    m_memory.set_artist(names.artist);
    m_memory.set_title(names.title);
    m_memory.set_message(message.empty() ? texts.text(no_lyric_text) : std::string(message));
}

} // namespace velmora::publication
