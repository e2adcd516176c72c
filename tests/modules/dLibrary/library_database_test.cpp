// The media library's database: the folders (which never nest), browsing by artist and album,
// search by parts of titles, artists and albums (in SQL and in the browser's memory), and the
// orders of the song list.

#include "modules/dLibrary/model/library_database.h"
#include "modules/dLibrary/model/song_listing.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::library::test {
namespace {

using velmora::test::ScratchDirectory;

// Builds a library song whose modified time is always 1 and size always 2; file_states later
// reports these as FileState { 1, 2 }.
LibrarySong song(std::string path, std::string title, std::string artist, std::string album, int track = 0,
    int length = 100, bool lyrics = false)
{
    return { .path = std::move(path),
        .title = std::move(title),
        .artist = std::move(artist),
        .album = std::move(album),
        .track = track,
        .length_seconds = length,
        .lyrics = lyrics,
        .modified = 1,
        .size = 2 };
}

std::vector<std::string> titles(std::vector<LibrarySong> const& songs)
{
    std::vector<std::string> found;
    for (auto const& found_song : songs)
        found.push_back(found_song.title);
    return found;
}

class LibraryDatabaseTest : public ::testing::Test {
protected:
    LibraryDatabaseTest()
    {
        // Opens a database inside a library folder that does not exist yet.
        auto opened = LibraryDatabase::open(m_directory / "library" / "library.db");
        EXPECT_TRUE(opened) << opened.error();
        m_database.emplace(std::move(*opened));
        // Five songs: "Aria" and "aria" differ only in case, one song has no album, and one
        // carries Korean texts, so case, empty fields and multi-byte search are all covered.
        EXPECT_TRUE(m_database->store({
            song("/m/a/1.mp3", "Morning Light", "Aria", "Dawn", 1, 200, true),
            song("/m/a/2.mp3", "Evening Rain", "Aria", "Dawn", 2, 180),
            song("/m/a/3.mp3", "night drive", "aria", "Dusk", 1, 240),
            song("/m/b/4.ogg", "100% Pure_Rain", "Bo", "", 0, 60),
            song("/m/b/5.ogg", "비 오는 밤", "보라", "밤", 3, 150, true),
        }));
    }
    ScratchDirectory m_directory;
    std::optional<LibraryDatabase> m_database;
};

// Each case must give the same titles from the SQL query and from the browser's search in memory.
// Every word of the search must be found in the title, artist or album, in any case: "RAIN even"
// keeps only "Evening Rain", which holds both.
TEST_F(LibraryDatabaseTest, SearchFindsSongsByPartsOfTheirTexts)
{
    struct Case {
        char const* search;
        std::vector<std::string> titles; // by artist, album, track
    } const cases[] = {
        { "", { "Morning Light", "Evening Rain", "night drive", "100% Pure_Rain", "비 오는 밤" } },
        { "rain", { "Evening Rain", "100% Pure_Rain" } },
        { "RAIN even", { "Evening Rain" } }, // every word must be found somewhere
        { "dusk", { "night drive" } }, // by album
        { "bo", { "100% Pure_Rain" } }, // by artist
        { "100%", { "100% Pure_Rain" } }, // "%" and "_" are letters, not patterns
        { "e_r", { "100% Pure_Rain" } },
        { "n_r", {} }, // "_" would match the blank of "Evening Rain"
        { "오는", { "비 오는 밤" } },
        { "밤", { "비 오는 밤" } },
        { "zzz", {} },
    };
    // The browser searches the songs it holds in memory, and must find what the query finds.
    SongListing listing;
    // The listing is loaded once with an empty query and then only searched, so every case is
    // answered from memory.
    listing.reload(*m_database, SongQuery {});
    for (auto const& test : cases) {
        SongQuery query;
        query.search = test.search;
        EXPECT_EQ(titles(m_database->songs(query)), test.titles) << "search \"" << test.search << "\"";
        listing.search(test.search);
        EXPECT_EQ(titles(listing.songs()), test.titles) << "in memory, search \"" << test.search << "\"";
    }
}

TEST_F(LibraryDatabaseTest, BrowsingAndOrders)
{
    // Artists are counted without regard to case: "Aria" holds the three songs of "Aria" and
    // "aria", and albums("aria") finds the albums of both.
    EXPECT_EQ(m_database->artists(), (std::vector<NameCount> { { "Aria", 3 }, { "Bo", 1 }, { "보라", 1 } }))
        << "artists differing in case are one";
    EXPECT_EQ(m_database->albums("aria"), (std::vector<NameCount> { { "Dawn", 2 }, { "Dusk", 1 } }));

    SongQuery query;
    query.artist = "Aria";
    query.album = "Dawn";
    EXPECT_EQ(titles(m_database->songs(query)), (std::vector<std::string> { "Morning Light", "Evening Rain" }));

    // Length, descending: 240, 200, 180, 150, 60. Lyrics, descending: the two songs with lyrics
    // come first. Album, ascending: the empty album first, then Dawn by track, then Dusk, then 밤.
    struct Case {
        SortKey key;
        bool descending;
        std::vector<std::string> titles;
    } const cases[] = {
        { SortKey::Title, false, { "100% Pure_Rain", "Evening Rain", "Morning Light", "night drive", "비 오는 밤" } },
        { SortKey::Length, true, { "night drive", "Morning Light", "Evening Rain", "비 오는 밤", "100% Pure_Rain" } },
        { SortKey::Lyrics, true, { "Morning Light", "비 오는 밤", "100% Pure_Rain", "Evening Rain", "night drive" } },
        { SortKey::Album, false, { "100% Pure_Rain", "Morning Light", "Evening Rain", "night drive", "비 오는 밤" } },
    };
    for (auto const& test : cases) {
        SongQuery order;
        order.sort = test.key;
        order.descending = test.descending;
        EXPECT_EQ(titles(m_database->songs(order)), test.titles) << static_cast<int>(test.key);
    }
    EXPECT_EQ(m_database->song_count(), 5);
    ASSERT_TRUE(m_database->song("/m/b/4.ogg"));
    // Sets the flag on a song stored without lyrics; reading the song back shows it.
    m_database->set_lyrics("/m/b/4.ogg", true);
    EXPECT_TRUE(m_database->song("/m/b/4.ogg")->lyrics);
}

TEST_F(LibraryDatabaseTest, FoldersNeverNestAndTakeTheirSongsAlongWhenRemoved)
{
    // The trailing slash is dropped, so "/m/a" afterwards counts as the same folder.
    EXPECT_EQ(m_database->add_folder("/m/a/"), true);
    EXPECT_EQ(m_database->add_folder("/m/a"), false) << "already there";
    EXPECT_EQ(m_database->add_folder("/m/a/deeper"), false) << "inside a folder of the library";
    EXPECT_EQ(m_database->add_folder("/m/b"), true);
    // "/m/ab" begins with the text "/m/a" but lies outside it as a path, so it is added.
    EXPECT_EQ(m_database->add_folder("/m/ab"), true) << "a name that only begins like another is no inner folder";
    EXPECT_FALSE(m_database->add_folder("relative/folder"));
    EXPECT_EQ(m_database->folders(), (std::vector<std::string> { "/m/a", "/m/b", "/m/ab" }));
    // "/m" contains all three folders, so it replaces them and is the only one left.
    EXPECT_EQ(m_database->add_folder("/m"), true) << "a folder holding others takes their place";
    EXPECT_EQ(m_database->folders(), (std::vector<std::string> { "/m" }));

    // The three songs stored under /m/a, each mapped from its path to the modified time and size
    // song() gave it.
    auto const states = m_database->file_states("/m/a");
    EXPECT_EQ(states.size(), 3u);
    EXPECT_EQ(states.at("/m/a/1.mp3"), (FileState { 1, 2 }));
    ASSERT_TRUE(m_database->add_folder("/n"));
    // Every stored song lies under /m, so removing that folder leaves no songs, and only /n
    // remains.
    ASSERT_TRUE(m_database->remove_folder("/m"));
    EXPECT_EQ(m_database->folders(), (std::vector<std::string> { "/n" }));
    EXPECT_EQ(m_database->song_count(), 0);
}

TEST(LibraryDatabaseOpen, AFileThatIsNoDatabaseIsReportedNotLost)
{
    ScratchDirectory directory;
    auto const path = directory / "library.db";
    // 4096 bytes of 'x' in place of a database: opening must fail with an error that names the
    // file, and the file must be left unchanged.
    std::ofstream(path) << std::string(4096, 'x');
    auto opened = LibraryDatabase::open(path);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("library.db"), std::string::npos) << opened.error();
    std::ifstream kept(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(4096, 'x'));
}

TEST(LibrarySearchPatterns, WordsBecomeEscapedPatterns)
{
    EXPECT_EQ(search_patterns("  a%b  c_d\\ "), (std::vector<std::string> { "%a\\%b%", "%c\\_d\\\\%" }));
    // Ten words give eight patterns: the words after the eighth are left out.
    EXPECT_EQ(search_patterns("1 2 3 4 5 6 7 8 9 10").size(), 8u);
    // A word of 100 letters is cut to 64, and the two % around it make 66.
    EXPECT_EQ(search_patterns(std::string(100, 'x')).front().size(), 64u + 2);
}

} // namespace
} // namespace velmora::library::test
