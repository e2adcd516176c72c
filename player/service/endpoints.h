#pragma once
// The lyrics service's endpoints: their paths (shared with lyricsd, which serves them) and
// the request builders of the player. Every builder returns the full URL, or an error when a
// value would not fit the request's fixed query capacity.

#include "player/service/service_hosts.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::service {

namespace paths {
// Automatic lookup.
inline constexpr std::string_view signature_lookup = "/corvasse_unicode/tavio_new/hash_auto_search_tqs2_step1.asp";
inline constexpr std::string_view word_timed_search = "/corvasse_unicode/tavio_new/tavio_Find_sdk_lyrics_TQS2_hid2.asp";
inline constexpr std::string_view word_timed_by_id = "/corvasse_unicode/tavio_new/tavio_lyrics_TQS2_hid.asp";
inline constexpr std::string_view line_timed_search = "/corvasse_unicode/tavio_new/tavio_find_sdk_lyrics_tqs1_new.asp";
inline constexpr std::string_view line_timed_by_id = "/corvasse_unicode/tavio_new/tavio_lyrics_tqs1_new.asp";
// The lyric search window: word-timed variants on the lyrics host, line-timed on the new one.
inline constexpr std::string_view window_artists_word_timed = "/corvasse_unicode/tavio/tavio_find_singer_tqs2_h.asp";
inline constexpr std::string_view window_artists_line_timed
    = "/corvasse_unicode/tavio_new/tavio_find_singer_tqs1_h_new.asp";
inline constexpr std::string_view window_titles_word_timed = "/corvasse_unicode/tavio/tavio_find_title_tqs2_h.asp";
inline constexpr std::string_view window_titles_line_timed
    = "/corvasse_unicode/tavio_new/tavio_find_title_tqs1_h_new.asp";
inline constexpr std::string_view window_lyrics_word_timed = "/corvasse_unicode/tavio/tavio_lyrics_tqs2.asp";
inline constexpr std::string_view window_lyrics_line_timed = line_timed_by_id;
// The older synchronous interface (the player never sends these; lyricsd still answers them).
inline constexpr std::string_view legacy_lyrics = "/corvasse_unicode/tavio/tavio_lyrics_sdk.asp";
inline constexpr std::string_view legacy_search = "/corvasse_unicode/tavio/tavio_find_sdk_lyrics.asp";
// The event notice query of the portal host.
inline constexpr std::string_view event_notice = "/velmora_mini_home_bbs/popup_ver1.asp";
} // namespace paths

// The statistics pings: the address alone names the event.
enum class StatisticsPing {
    SignatureFoundId = 1, // result: the signature lookup gave a song id
    WordTimedFound = 2, // result: word-timed lyrics found by the word-timed search
    LineTimedLoaded = 3, // result: line-timed lyrics loaded from the service
    NothingFound = 4, // result: the service found no lyrics
    SongStarted = 7, // result: a song has started playing
    SearchBegins = 0, // lookup: a service search begins
    FileWordTimed = 5, // lookup: word-timed lyrics loaded from the file
    FileLineTimed = 6, // lookup: line-timed lyrics loaded from the file
    FileNoneSearched = 8, // lookup: no lyrics in the file, searched before
    StartUp = 100, // the start-up ping
};

// The path of a ping ("/count/velmora/VelmoraSt302hs.asp"); nothing for an unknown number.
std::optional<std::string_view> statistics_path(StatisticsPing);
// Every ping path, for lyricsd's counters.
std::span<StatisticsPing const> all_statistics_pings();

// Which lyrics the search window looks for.
enum class SearchMode {
    LineTimed = 1,
    WordTimed = 2,
};

using UrlResult = std::expected<std::string, std::string>;

// The signature lookup; an absent signature is sent as "*****".
UrlResult signature_lookup_url(ServiceHosts const&, std::optional<std::string_view> signature);

struct WordTimedSearch {
    std::string artist; // cleaned search terms; spaces are dropped by the encoding
    std::string title;
    int length_seconds { 0 };
    std::optional<std::string> signature;
    std::string tag_artist; // as read from the file's tag, sent with its spaces
    std::string tag_title;
};
UrlResult word_timed_search_url(ServiceHosts const&, WordTimedSearch const&);
UrlResult word_timed_by_id_url(ServiceHosts const&, std::int32_t song_id, std::optional<std::string_view> signature);
UrlResult line_timed_search_url(ServiceHosts const&, std::string_view artist, std::string_view title);
UrlResult line_timed_by_id_url(ServiceHosts const&, std::int32_t song_id);

UrlResult window_artist_search_url(ServiceHosts const&, SearchMode, std::string_view artist);
UrlResult window_title_search_url(ServiceHosts const&, SearchMode, std::int32_t artist_id, std::string_view title);
UrlResult window_lyrics_url(ServiceHosts const&, SearchMode, std::int32_t song_id);

// The notice query: no parameters, so the address ends in "?".
UrlResult event_notice_url(ServiceHosts const&);
// Nothing for an unknown ping, or when the statistics are switched off (no statistics host).
std::optional<std::string> statistics_url(ServiceHosts const&, StatisticsPing);

// Song length as the service writes it: minutes then seconds, two digits each ("%.2d%.2d").
std::string length_text(int seconds);

} // namespace velmora::service
