/*
 * Builds lyrics-protocol reply strings. A reply is a count followed by "@#", then each value
 * passed through field and followed by "@#"; single-song replies add "\r\n" and the lyric. field
 * keeps values from breaking this framing, and cut_utf8 makes every cut to service::field_limit
 * fall on a character boundary. Signature replies use their own "@#HS" and "@#HF" forms.
 */
#include "tools/lyricsd/reply_writer.h"

#include "player/service/endpoints.h"
#include "player/service/replies.h"
#include "player/service/scramble.h"

#include <cstdio>

namespace velmora::lyricsd {
namespace {

// The longest prefix of UTF-8 text of at most limit bytes that ends on a character boundary.
std::string_view cut_utf8(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Steps back over continuation bytes (10xxxxxx) at the cut. For example, limit 4 on "ab"
    // followed by a 3-byte character backs up to 2 and gives "ab".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string count_prefix(std::size_t count)
{
    return std::to_string(count) + "@#";
}

void add(std::string& reply, std::string_view text)
{
    reply += field(text);
    reply += "@#";
}

std::string length_field(Song const& song)
{
    return service::length_text(song.length_seconds);
}

std::string title_with_length(Song const& song)
{
    // A title whose length length_from_title already finds is kept unchanged.
    if (!service::length_from_title(song.title).empty())
        return song.title;
    char length[24];
    // "%.2d" gives at least two digits: 185 s gives " (03:05)" and 3600 s gives " (60:00)".
    std::snprintf(length, sizeof length, " (%.2d:%.2d)", song.length_seconds / 60, song.length_seconds % 60);
    // The length must survive the cut to the field limit.
    return std::string(cut_utf8(song.title, service::field_limit - std::string_view(length).size())) + length;
}

} // namespace

std::string field(std::string_view text)
{
    std::string safe(text);
    // Each "@#" becomes "@ #", so a value cannot end its field early: "a@#b" gives "a@ #b".
    for (std::size_t at = safe.find("@#"); at != std::string::npos; at = safe.find("@#", at))
        safe.replace(at, 2, "@ #");
    // Line breaks and tabs become spaces, keeping every field on the line before the "\r\n".
    for (char& c : safe)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    // The cut comes after the replacements, so the limit applies to the final text.
    return std::string(cut_utf8(safe, service::field_limit));
}

std::string nothing_found_reply()
{
    return count_prefix(0);
}

std::string scrambled_lyric(Song const& song, Form form)
{
    return service::scramble(
        form == Form::WordTimed ? service::ScrambleKind::WordTimed : service::ScrambleKind::LineTimed, song.lyric);
}

std::string word_timed_single_reply(Song const& song)
{
    // The length comes first here, but last in word_timed_list_reply.
    std::string reply = count_prefix(1);
    add(reply, length_field(song));
    add(reply, std::to_string(song.id));
    add(reply, song.artist);
    add(reply, song.title);
    return reply + "\r\n" + scrambled_lyric(song, Form::WordTimed);
}

std::string word_timed_list_reply(std::span<Song const> songs)
{
    std::string reply = count_prefix(songs.size());
    for (auto const& song : songs) {
        add(reply, std::to_string(song.id));
        add(reply, song.artist);
        add(reply, song.title);
        add(reply, length_field(song));
    }
    return reply;
}

std::string line_timed_single_reply(Song const& song, std::string_view scrambled)
{
    // The caller passes the lyric already scrambled.
    std::string reply = count_prefix(1);
    add(reply, std::to_string(song.id));
    add(reply, song.artist);
    add(reply, song.title);
    return reply + "\r\n" + std::string(scrambled);
}

std::string line_timed_list_reply(std::span<Song const> songs)
{
    std::string reply = count_prefix(songs.size());
    for (auto const& song : songs) {
        add(reply, std::to_string(song.id));
        add(reply, song.artist);
        // Line-timed lists carry the length inside the title.
        add(reply, title_with_length(song));
    }
    return reply;
}

std::string artist_list_reply(std::span<Artist const> artists)
{
    std::string reply = count_prefix(artists.size());
    for (auto const& artist : artists) {
        add(reply, std::to_string(artist.id));
        add(reply, artist.name);
    }
    return reply;
}

std::string title_list_reply(std::span<Song const> songs, Form form)
{
    std::string reply = count_prefix(songs.size());
    for (auto const& song : songs) {
        add(reply, std::to_string(song.id));
        add(reply, song.title);
        // Word-timed title lists add the artist and length; line-timed ones carry only the id and
        // title.
        if (form == Form::WordTimed) {
            add(reply, song.artist);
            add(reply, length_field(song));
        }
    }
    return reply;
}

std::string signature_found_reply(std::int64_t song_id)
{
    // The song id followed by "@#HS"; a miss is "@#HF" alone.
    return std::to_string(song_id) + "@#HS";
}

std::string signature_missing_reply()
{
    return "@#HF";
}

} // namespace velmora::lyricsd
