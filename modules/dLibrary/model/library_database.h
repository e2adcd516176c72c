#pragma once
// The media library's database: SQLite in the user's data folder
// ($XDG_DATA_HOME/velmora/library.db), with the folders the user chose and every song found in
// them. Texts are stored in UTF-8. The panel and its scanner each keep their own connection
// (one per thread); the database runs in write-ahead mode, so reading never waits for a scan.

#include "common/sqlite/database.h"
#include "modules/dLibrary/model/library_song.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::library {

// Where the library is kept.
std::filesystem::path library_database_path();

struct FileState {
    std::int64_t modified { 0 };
    std::int64_t size { 0 };
    friend bool operator==(FileState, FileState) = default;
};

// Which songs a list shows, and in what order.
struct SongQuery {
    std::optional<std::string> artist; // exactly this artist (UTF-8)
    std::optional<std::string> album; // and this album
    std::string search; // words that must each appear in the title, artist or album
    SortKey sort { SortKey::Artist };
    bool descending { false };
};

struct NameCount {
    std::string name;
    int songs { 0 };
    friend bool operator==(NameCount const&, NameCount const&) = default;
};

class LibraryDatabase {
public:
    // Opens or creates the database (and its folder) and its tables.
    static std::expected<LibraryDatabase, std::string> open(std::filesystem::path const&);

    LibraryDatabase(LibraryDatabase&&) noexcept = default;
    LibraryDatabase& operator=(LibraryDatabase&&) noexcept = default;

    // The folders the user chose, in the order they were added. A song belongs to the folder
    // its path lies in; folders never nest: adding a folder inside another is refused, and one
    // that holds others takes their place.
    std::vector<std::string> folders();
    // False when the folder (or one holding it) was there already.
    std::expected<bool, std::string> add_folder(std::string_view folder);
    // Removes the folder and every song found in it.
    std::expected<void, std::string> remove_folder(std::string_view folder);

    std::vector<NameCount> artists();
    std::vector<NameCount> albums(std::string_view artist);
    std::vector<LibrarySong> songs(SongQuery const&);
    std::optional<LibrarySong> song(std::string_view path);
    int song_count();

    // What the library knows of the files under a folder: path -> modification and size.
    std::unordered_map<std::string, FileState> file_states(std::string_view folder);
    // Adds or replaces songs, in one transaction.
    std::expected<void, std::string> store(std::vector<LibrarySong> const&);
    std::expected<void, std::string> remove(std::vector<std::string> const& paths);
    // The lyrics were written into a song file (or taken from it).
    void set_lyrics(std::string_view path, bool lyrics);

private:
    explicit LibraryDatabase(sqlite::Database);
    std::expected<void, std::string> create_tables();

    sqlite::Database m_database;
};

// The words of a search text, at most eight, each at most 64 bytes, as LIKE patterns with
// "%", "_" and "\" escaped.
std::vector<std::string> search_patterns(std::string_view search);

} // namespace velmora::library
