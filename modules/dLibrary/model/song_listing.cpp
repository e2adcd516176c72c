/*
 * Filters the songs read for one artist and album choice by a typed search without going back to
 * the database. reload reads the choice with its search text left out and keeps that list; search
 * then rebuilds the shown list from it, keeping a song only when matches_search finds each of
 * search_words' words in it.
 */
#include "modules/dLibrary/model/song_listing.h"

#include "common/codepage.h"

#include <algorithm>

namespace velmora::library {

namespace {

constexpr std::size_t max_search_words = 8;
constexpr std::size_t max_search_word = 64;

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> search_words(std::string_view search)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    // Splitting "  abba  gold " yields "abba" and "gold"; words past the eighth are ignored.
    while (words.size() < max_search_words) {
        while (at < search.size() && is_blank(search[at]))
            ++at;
        std::size_t end = at;
        while (end < search.size() && !is_blank(search[end]))
            ++end;
        // Only blanks remained.
        if (end == at)
            break;
        std::string_view const word = search.substr(at, end - at);
        words.emplace_back(word.substr(0, common::cut_length(word, max_search_word, common::CodePage::Utf8)));
        at = end;
    }
    return words;
}

bool matches_search(LibrarySong const& song, std::span<std::string const> words)
{
    return std::ranges::all_of(words, [&](std::string const& word) {
        // No words, as for an empty search, match every song, since all_of holds over an empty
        // range.
        return common::contains_ignoring_ascii_case(song.title, word)
            || common::contains_ignoring_ascii_case(song.artist, word)
            || common::contains_ignoring_ascii_case(song.album, word);
    });
}

void SongListing::reload(LibraryDatabase& database, SongQuery const& query)
{
    SongQuery chosen = query;
    // The search is cleared from the query so the kept list holds every song of the choice,
    // letting a later, shorter search widen the shown songs again.
    chosen.search.clear();
    m_chosen = database.songs(chosen);
    search(query.search);
}

void SongListing::search(std::string_view text)
{
    auto const words = search_words(text);
    m_shown.clear();
    for (auto const& song : m_chosen)
        if (matches_search(song, words))
            m_shown.push_back(song);
}

} // namespace velmora::library
