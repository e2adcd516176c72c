// The artist and title the searches send: what each cleaning routine makes of real-world tags,
// in UTF-8 and in CP949, and which pair each search chooses.

#include "common/codepage.h"
#include "player/service/search_terms.h"

#include <gtest/gtest.h>

namespace velmora::service {
namespace {

class SearchTerms : public ::testing::Test {
protected:
    void SetUp() override { common::set_active_code_page(common::CodePage::Utf8); }
    void TearDown() override { common::set_active_code_page(common::CodePage::Utf8); }
};

TEST_F(SearchTerms, CleaningTable)
{
    struct Case {
        std::string (*routine)(std::string_view);
        char const* text;
        char const* expected;
    };
    auto const light = clean;
    auto const full = clean_fully;
    Case const cases[] = {
        // Track numbers go only when a separator follows them.
        { light, "01. Title", "Title" },
        { light, "1.Title", "Title" },
        { light, "01 - Title", "Title" },
        { light, "07_Title", "Title" },
        { light, "3) Title", "Title" },
        { light, "01. 02. Title", "Title" },
        { light, "01. 01. Title", "Title" },
        { light, "99 Luftballons", "99 Luftballons" },
        { light, "1979", "1979" },
        { light, "19 Days", "19 Days" },
        { light, "1.5 Seconds", "1.5 Seconds" },
        { light, "20. Twenty", "20. Twenty" }, // numbers up to 19 only
        // A title of nothing but a number or a suffix keeps it.
        { light, "01.", "01" },
        { light, "3집", "3집" },
        { light, "CD1", "CD1" },
        // Album and disc suffixes.
        { light, "Artist 3집", "Artist" },
        { light, "Artist 03집", "Artist" },
        { light, "Artist 21집", "Artist 21집" }, // 1집 is not the suffix of 21집
        { light, "Title CD2", "Title" },
        { light, "Title CD 2", "Title" },
        { light, "ABCD1", "ABCD1" },
        // Edges, dots, underscores.
        { light, " - Title - ", "Title" },
        { light, "Title...", "Title" },
        { light, "_Title_", "Title" },
        // Brackets are the full cleaning's.
        { light, "Title (Live)", "Title (Live)" },
        { full, "Title (Live)", "Title" },
        { full, "Title [Remastered] (Live)", "Title" },
        { full, "(Intro) Title", "Title" },
        { full, "(Live)", "(Live)" },
        { full, "Title (unclosed", "Title" },
        { full, "01. Title (Live) CD1", "Title" },
        { full, "Title\xe2\x99\xa9 extra", "Title" },
        { full, "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.routine(c.text), c.expected) << c.text;
}

TEST_F(SearchTerms, Cp949LeadBytesAreNeverCutAndTrailBytesAreNoDelimiters)
{
    common::set_active_code_page(common::CodePage::Cp949);
    // "가" (B0 A1), and a double-byte character whose trail byte is "C" (0x43) before "D1": not
    // a disc suffix. A lead byte before "]" or ")" makes one character of the two.
    std::string const ga = "\xB0\xA1";
    std::string const album = common::from_utf8("\xec\xa7\x91"); // 집
    struct Case {
        std::string text;
        std::string expected;
    };
    Case const cases[] = {
        { ga + " 2" + album, ga },
        { "\x81"
          "CD1",
            "\x81"
            "CD1" },
        { ga + "\x81)", ga + "\x81)" },
        { "\x81]" + ga + "-" + ga, "\x81]" + ga + "-" + ga },
        { ga + "." + "\xB0.", ga + "." + "\xB0." }, // "." after a lead byte is its trail byte
        { ga + " (" + ga + ")", ga },
    };
    for (auto const& c : cases) {
        auto const cleaned = clean_fully(c.text);
        EXPECT_EQ(cleaned, c.expected);
        // Whatever is cut, what is left ends on a whole character.
        EXPECT_EQ(common::cut_length(cleaned, cleaned.size()), cleaned.size());
    }
    auto const split = split_text("\x81-" + ga + "-B");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->left, "\x81-" + ga);
    EXPECT_EQ(split->right, "B");
    // 300 bytes of double-byte characters are cut to 258, not into the 130th character.
    EXPECT_EQ(clean(std::string(300, '\xB0')).size(), 258u);
}

TEST_F(SearchTerms, SplitsAtTheFirstSeparatorInOrderOfPreference)
{
    struct Case {
        char const* text;
        char const* left;
        char const* right;
    };
    Case const cases[] = {
        { "Artist - Title", "Artist ", " Title" },
        { "Artist_Title-Part", "Artist_Title", "Part" },
        { "Artist_Title", "Artist", "Title" },
        { "(Artist)Title]x", "(Artist", "Title]x" },
        { "[Artist]Title", "[Artist", "Title" },
    };
    for (auto const& c : cases) {
        auto const split = split_text(c.text);
        ASSERT_TRUE(split) << c.text;
        EXPECT_EQ(split->left, c.left);
        EXPECT_EQ(split->right, c.right);
    }
    EXPECT_FALSE(split_text("Title"));
}

TEST_F(SearchTerms, PairsFallBackFromTagsToSplitsToTheFileName)
{
    struct Case {
        SongTexts song;
        SearchPair word_timed;
        SearchPair line_timed;
    };
    Case const cases[] = {
        { { "Artist 2집", "01. Title (Live)", "x" }, { "Artist", "Title" }, { "Artist", "Title" } },
        // One tag empty: the other one is split.
        { { "", "Artist - Title", "x" }, { "Artist", "Title" }, { "Artist", "Title" } },
        { { "Artist - Title", "", "x" }, { "Artist", "Title" }, { "Artist", "Title" } },
        // Nothing in the tags: the file name.
        { { "", "", "03 - Artist - Title" }, { "Artist", "Title" }, { "Artist", "Title" } },
        { { "", "", "Artist_Title" }, { "Artist", "Title" }, { "Artist", "Title" } },
        // A title without an artist is searched alone; nothing at all gives the file name twice.
        { { "", "Title", "Song" }, { "", "Title" }, { "", "Title" } },
        { { "", "", "Song" }, { "Song", "Song" }, { "Song", "Song" } },
    };
    for (auto const& c : cases) {
        auto const word = word_timed_search_pair(c.song);
        EXPECT_EQ(word, c.word_timed) << c.song.artist << "|" << c.song.title << " -> " << word.artist << "|"
                                      << word.title;
        auto const line = line_timed_search_pair(word, c.song.file_name);
        EXPECT_EQ(line, c.line_timed) << line.artist << "|" << line.title;
    }
}

} // namespace
} // namespace velmora::service
