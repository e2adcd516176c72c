#pragma once
// The songs the library's browser shows: those of the chosen artist and album in the chosen
// order, read from the database once per choice, with the search applied to them in memory.
// Each key typed into the search box then costs one pass over songs already at hand instead of
// a sorted query of the whole library.

#include "modules/dLibrary/model/library_database.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::library {

// The words of a search: split at spaces and tabs, at most 8 of them, each cut to 64 bytes at
// a character boundary. A song matches when each word appears in its title, artist or album,
// ASCII letters in either case, the other characters exactly (as SQLite's LIKE compares).
std::vector<std::string> search_words(std::string_view search);
bool matches_search(LibrarySong const&, std::span<std::string const> words);

class SongListing {
public:
    // Reads the songs of the query's artist, album and order again, and applies its search.
    void reload(LibraryDatabase&, SongQuery const&);
    // Applies another search (UTF-8) to the songs read last.
    void search(std::string_view text);
    std::vector<LibrarySong> const& songs() const { return m_shown; }

private:
    std::vector<LibrarySong> m_chosen; // the artist's and album's songs, in order
    std::vector<LibrarySong> m_shown; // those the search leaves
};

} // namespace velmora::library
