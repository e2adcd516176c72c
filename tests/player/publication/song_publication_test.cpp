/*
 * Checks SongPublication, which sits over a SharedSongMemory block. It tests the change toggle
 * that alternates with each new song and stores the line count with it. It tests how a song's
 * artist and title are split out of a combined title. It also tests what publish_no_lyric writes:
 * kind, cleared data, names and a message from the language table.
 */
#include "block_name.h"
#include "common/codepage.h"
#include "player/publication/song_publication.h"

#include <gtest/gtest.h>

namespace velmora::publication::test {
namespace {

TEST(SongPublication, BeforeAnySongTheToggleIsMinusOneThenItAlternates)
{
    SongPublication publication;
    ASSERT_TRUE(publication.create(test_block_name("toggle")));
    auto const& memory = publication.memory();
    // Before any song is published the toggle is -1, so the first flip gives 0.
    EXPECT_EQ(memory.change_toggle(), -1);
    EXPECT_EQ(memory.lyric_kind(), NoLyric);
    EXPECT_EQ(memory.artist(), "");
    EXPECT_EQ(memory.title(), "");
    EXPECT_EQ(memory.message(), "");

    std::int32_t const expected[] = { 0, 1, 0, 1 };
    std::int32_t line_count = 10;
    for (auto toggle : expected) {
        EXPECT_EQ(publication.flip_change_toggle(line_count), toggle);
        EXPECT_EQ(memory.change_toggle(), toggle);
        EXPECT_EQ(memory.line_count(), line_count);
        ++line_count;
    }
}

TEST(SongPublication, ArtistAndTitleOfASongWithoutLyrics)
{
    common::set_active_code_page(common::CodePage::Utf8);
    struct Case {
        char const* artist;
        char const* title;
        ArtistAndTitle expected;
    };
    // The split happens at the first dash only. A missing artist becomes "Unknown" and a missing
    // title becomes the given fallback. An artist that is already known leaves the title whole.
    Case const cases[] = {
        { "", "Artist - Song", { "Artist", "Song" } },
        { "", "Artist-Song", { "Artist", "Song" } },
        { "", "A  -  B", { "A ", " B" } }, // one blank each side, no more
        { "", "One - Two - Three", { "One", "Two - Three" } },
        { "", "가수 - 노래", { "가수", "노래" } },
        { "", "- Song", { "", "Song" } },
        { "", "Song", { "Unknown", "Song" } },
        { "", "", { "Unknown", "untitled" } },
        { "Singer", "Artist - Song", { "Singer", "Artist - Song" } },
    };
    for (auto const& [artist, title, expected] : cases)
        EXPECT_EQ(split_artist_and_title(artist, title, "untitled"), expected) << title;

    // The artist is cut to its field on a character boundary.
    auto const long_title = std::string(255, 'a') + "\xEA\xB0\x80\xEA\xB0\x80 - x";
    auto const split = split_artist_and_title("", long_title, "untitled");
    // 255 'a' plus one three-byte character is 258 bytes. A second character would reach 261, past
    // the 259 bytes of text the field holds, so it is dropped whole.
    EXPECT_EQ(split.artist, std::string(255, 'a') + "\xEA\xB0\x80");
    EXPECT_EQ(split.title, "x");
}

TEST(SongPublication, NoLyricPublishesKindDataNamesAndMessage)
{
    common::set_active_code_page(common::CodePage::Utf8);
    common::LanguageTable texts;
    SongPublication publication;
    ASSERT_TRUE(publication.create(test_block_name("no-lyric")));
    auto& memory = publication.memory();
    memory.set_lyric_kind(LineTimedFrame);
    memory.set_data(std::string_view("USLT...."));

    // With no message given, the message comes from texts.text(2), and data written beforehand is
    // cleared.
    publication.publish_no_lyric("", "Artist - Song", "", texts);
    EXPECT_EQ(memory.lyric_kind(), NoLyric);
    EXPECT_EQ(memory.data_length(), 0);
    EXPECT_EQ(memory.artist(), "Artist");
    EXPECT_EQ(memory.title(), "Song");
    EXPECT_EQ(memory.message(), texts.text(2));

    // An empty title takes texts.text(8) as its fallback, while a given message is published as it
    // stands.
    publication.publish_no_lyric("", "", "Stream", texts);
    EXPECT_EQ(memory.artist(), "Unknown");
    EXPECT_EQ(memory.title(), texts.text(8));
    EXPECT_EQ(memory.message(), "Stream");
}

} // namespace
} // namespace velmora::publication::test
