/*
 * Checks the reading of "@#"-separated service replies. A body is accepted or refused by its
 * buffer capacity, and the leading count decides between nothing, one reply and a list. A single
 * reply yields a length and a lyric. Lists come in five shapes and must survive hostile input. A
 * record can be chosen by length, and a signature-lookup reply yields an id only under strict
 * conditions.
 */
#include "player/service/replies.h"

#include <gtest/gtest.h>

namespace velmora::service {
namespace {

TEST(Replies, AcceptanceByCapacity)
{
    // Capacity 10 is refused. The ten-byte body needs the next doubled buffer, capacity 20, and is
    // accepted.
    EXPECT_FALSE(accepted_body(10, "0@#")); // three bytes come with capacity 10: no reply
    EXPECT_EQ(accepted_body(20, "0@#       "), "0@#       ");
    EXPECT_FALSE(accepted_body(0, nullptr));
    EXPECT_FALSE(accepted_body(20, nullptr));
    EXPECT_FALSE(accepted_body(1'310'720, "big")); // the size that reads as absent
}

TEST(Replies, CountPrefix)
{
    struct Case {
        char const* text;
        int count;
        CountClass kind;
    };
    // Leading spaces and "+" are allowed, and out-of-range values saturate at the int limits. The
    // digits must be followed directly by "@#", so "7 songs" reads 0. Zero and negatives class as
    // nothing, 1 as one reply, and anything larger as a list.
    static constexpr Case cases[] = {
        { "0@#       ", 0, CountClass::Nothing },
        { "1@#0359@#", 1, CountClass::One },
        { "12@#", 12, CountClass::List },
        { " +3@#", 3, CountClass::List },
        { "-5@#", -5, CountClass::Nothing },
        { "99999999999999999999@#", 2147483647, CountClass::List },
        { "-99999999999999999999@#", -2147483647 - 1, CountClass::Nothing },
        { "7 songs", 0, CountClass::Nothing },
        { "abc@#", 0, CountClass::Nothing },
        { "", 0, CountClass::Nothing },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(reply_count(c.text), c.count) << c.text;
        EXPECT_EQ(classify_count(reply_count(c.text)), c.kind) << c.text;
    }
}

TEST(Replies, SingleReplyLengthAndLyric)
{
    struct Case {
        char const* text;
        int length;
    };
    // The length sits between the count's "@#" and the next one. Only three- or four-character
    // fields count: "0359" and "359" both give 3 × 60 + 59 = 239. Two or five characters, or a
    // field without its closing "@#", give 0.
    static constexpr Case cases[] = {
        { "1@#0359@#12@#\r\nlyric", 239 }, { "1@#359@#\r\nlyric", 239 },
        { "1@#59@#\r\n", 0 }, // two characters: not a length here
        { "1@#00359@#\r\n", 0 }, { "1@#0359", 0 }, // no second "@#"
        { "1@#ab12@#", 12 }, // digits are read as atoi reads them
    };
    for (auto const& c : cases)
        EXPECT_EQ(single_reply_length(c.text), c.length) << c.text;
    // The lyric is whatever follows the CRLF after the header, and it is empty when no CRLF
    // follows.
    EXPECT_EQ(single_reply_lyric("1@#0359@#\r\n[00:01:00]a\r\n[00:02:00]b"), "[00:01:00]a\r\n[00:02:00]b");
    EXPECT_EQ(single_reply_lyric("1@#0359@#"), "");
}

TEST(Replies, ListShapes)
{
    // Word-timed song records hold four fields: id, artist, title and length.
    auto const songs = parse_list("2@#11@#Artist@#Title@#0401@#12@#B@#T2@#0358@#", ListShape::WordTimedSongs);
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[1].song_id, 12);
    EXPECT_EQ(songs[1].artist, "B");
    EXPECT_EQ(songs[1].title, "T2");
    EXPECT_EQ(songs[1].length, "0358");

    // Line-timed song records have no length field. The length is taken from a "( MM : SS )"
    // suffix in the title, and is empty without one.
    auto const lines = parse_list("2@#5@#A@#Song ( 03 : 59 )@#6@#A@#No length@#", ListShape::LineTimedSongs);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].length, "0359");
    EXPECT_EQ(lines[1].length, "");

    auto const artists = parse_list("1@#44@#Someone@#", ListShape::Artists);
    ASSERT_EQ(artists.size(), 1u);
    EXPECT_EQ(artists[0].song_id, 44);
    EXPECT_EQ(artists[0].artist, "Someone");

    // Title records put the title before the artist.
    auto const titles = parse_list("1@#9@#Title@#Artist@#0302@#", ListShape::WordTimedTitles);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].title, "Title");
    EXPECT_EQ(titles[0].artist, "Artist");
    EXPECT_EQ(parse_list("1@#9@#Only title@#", ListShape::LineTimedTitles).at(0).title, "Only title");
}

TEST(Replies, HostileLists)
{
    // Shorter than its count, a record without its first "@#", a huge count, a negative one.
    EXPECT_EQ(parse_list("5@#1@#A@#T@#0100@#", ListShape::WordTimedSongs).size(), 1u);
    // The trailing "2" lacks its "@#", so no second record is made.
    EXPECT_EQ(parse_list("2@#1@#A@#T@#0100@#2", ListShape::WordTimedSongs).size(), 1u);
    EXPECT_EQ(parse_list("2147483647@#1@#A@#", ListShape::Artists).size(), 1u);
    EXPECT_TRUE(parse_list("-3@#1@#A@#", ListShape::Artists).empty());
    EXPECT_TRUE(parse_list("no marker", ListShape::Artists).empty());
    // A record cut after its first field keeps what it has.
    auto const cut = parse_list("2@#1@#Artist without end", ListShape::WordTimedSongs);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].artist, "Artist without end");
    EXPECT_EQ(cut[0].title, "");
    // Fields are cut to what a 260-byte buffer holds.
    std::string const long_text = "1@#1@#" + std::string(5000, 'x') + "@#";
    EXPECT_EQ(parse_list(long_text, ListShape::Artists).at(0).artist.size(), field_limit);
}

TEST(Replies, ChoiceByLength)
{
    // The lengths are 241, 238 and 239 s. For 239, index 2 is exact. For 250, the distances are 9,
    // 12 and 11, so the two-second rule finds nothing and the nearest rule picks index 0. For 237,
    // the distances are 4, 1 and 2, which gives index 1.
    auto const songs = parse_list("3@#1@#A@#T@#0401@#2@#A@#T@#0358@#3@#A@#T@#0359@#", ListShape::WordTimedSongs);
    EXPECT_EQ(choose_by_length(songs, 239, LengthRule::WithinTwoSeconds), 2u); // d = 0 ends the scan
    EXPECT_EQ(choose_by_length(songs, 250, LengthRule::WithinTwoSeconds), std::nullopt); // nearest is 9 s away
    EXPECT_EQ(choose_by_length(songs, 250, LengthRule::Nearest), 0u); // 0401 is 9 s away, the first of equals
    EXPECT_EQ(choose_by_length(songs, 237, LengthRule::WithinTwoSeconds), 1u);

    auto const without_lengths = parse_list("2@#7@#A@#One@#8@#A@#Two@#", ListShape::LineTimedSongs);
    EXPECT_EQ(choose_by_length(without_lengths, 3000, LengthRule::Nearest), 0u); // none below 1,000 s: the first
    // An empty list has nothing to choose from, whatever the rule.
    EXPECT_EQ(choose_by_length({}, 100, LengthRule::Nearest), std::nullopt);

    EXPECT_EQ(length_text_seconds("0359"), 239);
    EXPECT_EQ(length_text_seconds("359"), 239);
    EXPECT_EQ(length_text_seconds("59"), 59);
    // Five characters read as 0, so this is the inverse of length_text only up to four characters.
    EXPECT_EQ(length_text_seconds("10000"), 0);
    EXPECT_EQ(length_from_title("Title( 03 : 59 )"), "0359");
    // The title pattern needs the spaced, two-digit "( MM : SS )" form; "(3:59)" yields no length.
    EXPECT_EQ(length_from_title("Title (3:59)"), "");
}

TEST(Replies, SignatureReply)
{
    struct Case {
        std::uintptr_t capacity;
        char const* text;
        std::optional<std::int32_t> id;
    };
    // An id is given only for a positive number directly before "@#HS" with no "@#HF" in the reply
    // and a capacity from 1 to 39. Zero, a missing marker, capacity 0 or 40, and a negative id all
    // give none.
    Case const cases[] = {
        { 10, "987@#HS", 987 },
        { 10, "0@#HS", std::nullopt },
        { 10, "987@#HF", std::nullopt },
        { 20, "987@#HS and @#HF", std::nullopt },
        { 10, "987", std::nullopt },
        { 40, "987@#HS", std::nullopt }, // capacity beyond 39
        { 0, "987@#HS", std::nullopt },
        { 80, "0000000000000000000000000000000000000001@#HS", std::nullopt }, // 40 bytes before the marker
        { 20, "-5@#HS", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(signature_reply_id(c.capacity, c.text), c.id) << c.text;
}

} // namespace
} // namespace velmora::service
