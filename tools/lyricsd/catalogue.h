#pragma once
// lyricsd's catalogue: artists, songs with their lyrics and signatures, and the counters of
// the statistics pings, in one SQLite file. Every query is a prepared statement.
//
// Names are matched by key: ASCII letters folded to lower case and spaces removed, because
// the player drops the spaces of the names it sends.

#include "tools/lyricsd/sqlite.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lyricsd {

enum class Form {
    LineTimed = 1, // TQS 1.0 text
    WordTimed = 2, // TQS 2.0 text
};

struct NewSong {
    std::string artist;
    std::string title;
    int length_seconds { 0 };
    Form form { Form::LineTimed };
    std::optional<std::string> signature; // the song signature of the audio file, when there is one
    std::string lyric; // plain UTF-8 text with "\r\n" line breaks
    std::string source; // the imported file; importing it again replaces the entry
};

struct Song {
    std::int64_t id { 0 };
    std::int64_t artist_id { 0 };
    std::string artist;
    std::string title;
    int length_seconds { 0 };
    std::string lyric;
};

struct Artist {
    std::int64_t id { 0 };
    std::string name;
};

// The key names are matched by.
std::string name_key(std::string_view);

class Catalogue {
public:
    static std::expected<Catalogue, std::string> open(std::filesystem::path const&);

    Catalogue(Catalogue&&) noexcept;
    Catalogue& operator=(Catalogue&&) = delete;
    ~Catalogue();

    std::expected<void, std::string> begin();
    std::expected<void, std::string> commit();

    std::expected<std::int64_t, std::string> add_song(NewSong const&);

    // A word-timed song with this signature (uppercase hexadecimal).
    std::optional<std::int64_t> song_by_signature(std::string_view signature);
    // Songs of the form whose title key equals the title's, and (when the artist is not
    // empty) whose artist key equals the artist's; at most limit, in id order.
    std::vector<Song> find_songs(std::string_view artist, std::string_view title, Form, int limit);
    std::optional<Song> song(std::int64_t id, Form);
    // Artists with songs of the form whose key contains the text's key.
    std::vector<Artist> find_artists(std::string_view text, Form, int limit);
    // Songs of one artist whose title key contains the text's key (all when it is empty).
    std::vector<Song> artist_songs(std::int64_t artist_id, std::string_view title, Form, int limit);
    // The first song of any form with this artist and title, line-timed preferred.
    std::optional<Song> any_song(std::string_view artist, std::string_view title);

    std::expected<void, std::string> count_ping(std::string_view path);
    std::vector<std::pair<std::string, std::int64_t>> ping_counts();
    std::int64_t song_count();

private:
    Catalogue(Database);
    std::expected<std::int64_t, std::string> artist_id(std::string_view name);
    std::vector<Song> songs(Statement&);

    Database m_database;
    struct Statements;
    std::unique_ptr<Statements> m_statements; // declared after the connection: finalized before it closes
};

} // namespace velmora::lyricsd
