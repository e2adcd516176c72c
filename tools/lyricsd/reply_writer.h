#pragma once
// The reply grammar of the lyrics service, as lyricsd writes it (the player's parsers read
// it back in player/service/replies.h):
//
//   nothing          "0@#"
//   one song         "1@#" fields... "\r\n" scrambled lyric
//   a list           count "@#" then count records, every field ended by "@#"
//   signature        "<id>@#HS", or "@#HF" when nothing matches
//
// Fields never contain "@#" or a line break and are cut to 259 bytes, as the player keeps
// them in 260-byte buffers.

#include "tools/lyricsd/catalogue.h"

#include <span>
#include <string>
#include <string_view>

namespace velmora::lyricsd {

// A text made safe for one field.
std::string field(std::string_view);

std::string nothing_found_reply();

// Word-timed search: one song "1@#mmss@#id@#artist@#title@#\r\n" + lyric; a list of records
// id, artist, title, mmss.
std::string word_timed_single_reply(Song const&);
std::string word_timed_list_reply(std::span<Song const>);
// Line-timed search: one song "1@#id@#artist@#title@#\r\n" + lyric; a list of records id,
// artist, title with its length "(mm:ss)" appended.
std::string line_timed_single_reply(Song const&, std::string_view scrambled_lyric);
std::string line_timed_list_reply(std::span<Song const>);

// The lyric search window's lists: artists (id, name); titles (id, title, artist, mmss) in
// word-timed mode, (id, title) in line-timed mode.
std::string artist_list_reply(std::span<Artist const>);
std::string title_list_reply(std::span<Song const>, Form);

std::string signature_found_reply(std::int64_t song_id);
std::string signature_missing_reply();

// The scrambled lyric of a song of the form.
std::string scrambled_lyric(Song const&, Form);

} // namespace velmora::lyricsd
