#include "common/codepage.h"

#include <array>
#include <bit>
#include <gtest/gtest.h>
#include <string>

namespace velmora::common {
namespace {

// CP949 "가" is B0 A1; "뷁" is 94 5D... and some characters have a trail byte that is an
// ASCII letter or "\\"-free punctuation: 81 41 ("갂") has the trail byte 'A'.
constexpr std::string_view ga_cp949 = "\xB0\xA1";
constexpr std::string_view trail_a_cp949 = "\x81\x41"; // trail byte 0x41 'A'
constexpr std::string_view trail_z_cp949 = "\x81\x5A"; // trail byte 0x5A 'Z'
constexpr std::string_view ga_utf8 = "\xEA\xB0\x80";

TEST(CodePage, CharacterLengthFollowsEachCodePage)
{
    struct Case {
        std::string_view text;
        std::size_t at;
        CodePage code_page;
        std::size_t length;
    };
    std::array const cases {
        Case { "a", 0, CodePage::Cp949, 1 }, Case { ga_cp949, 0, CodePage::Cp949, 2 },
        Case { "\x81", 0, CodePage::Cp949, 1 }, // lead byte cut at the end
        Case { "\xFE\x20", 0, CodePage::Cp949, 2 }, // a lead byte always takes the next byte
        Case { "\xFF\x41", 0, CodePage::Cp949, 1 }, // 0xFF is no lead byte
        Case { "\x80\x41", 0, CodePage::Cp949, 1 }, // nor is 0x80
        Case { ga_utf8, 0, CodePage::Utf8, 3 }, Case { "\xF0\x9F\x98\x80", 0, CodePage::Utf8, 4 },
        Case { "\xC3\xA9", 0, CodePage::Utf8, 2 }, Case { "\xC0\xAF", 0, CodePage::Utf8, 1 }, // overlong "/"
        Case { "\xED\xA0\x80", 0, CodePage::Utf8, 1 }, // surrogate
        Case { "\xF4\x90\x80\x80", 0, CodePage::Utf8, 1 }, // above U+10FFFF
        Case { "\xEA\xB0", 0, CodePage::Utf8, 1 }, // cut
        Case { "\x80", 0, CodePage::Utf8, 1 }, Case { "ab", 5, CodePage::Utf8, 1 }, // past the end
    };
    for (auto const& c : cases)
        EXPECT_EQ(character_length(c.text, c.at, c.code_page), c.length) << testing::PrintToString(c.text);
}

TEST(CodePage, TrailBytesAreNeverDelimitersOrCaseLetters)
{
    std::string const text = std::string(trail_a_cp949) + "A" + std::string(trail_z_cp949) + "Z";
    EXPECT_EQ(find_character(text, 'A', 0, CodePage::Cp949), 2u);
    EXPECT_EQ(find_character(text, 'Z', 0, CodePage::Cp949), 5u);
    EXPECT_EQ(find_last_character(text, 'A', CodePage::Cp949), 2u);
    EXPECT_EQ(find_character(text, 'A', 3, CodePage::Cp949), std::string::npos);
    EXPECT_EQ(find_text(text, "AZ", 0, CodePage::Cp949), std::string::npos); // "A" at 2 is followed by a lead byte
    EXPECT_EQ(find_text(text, "A\x81", 0, CodePage::Cp949), 2u);
    EXPECT_EQ(find_text(text, "Z", 0, CodePage::Cp949), 5u);

    // Case changes leave both bytes of a double-byte character alone.
    EXPECT_EQ(to_lower(text, CodePage::Cp949), std::string(trail_a_cp949) + "a" + std::string(trail_z_cp949) + "z");
    EXPECT_EQ(to_upper("\x81\x61x", CodePage::Cp949), "\x81\x61X");
    EXPECT_EQ(to_upper("\x81\x61x", CodePage::Utf8), "\x81\x41X"); // stray bytes in UTF-8 are single
}

TEST(CodePage, Utf8SearchSkipsInsideCharacters)
{
    // "\x80" alone is an invalid byte (a character of its own); inside "가" it is not.
    std::string const text = std::string(ga_utf8) + "\x80=";
    EXPECT_EQ(find_text(text, "\x80", 0, CodePage::Utf8), 3u);
    EXPECT_EQ(find_character(text, '=', 0, CodePage::Utf8), 4u);
    EXPECT_EQ(find_character(text, '\x80', 0, CodePage::Utf8), 3u);
    EXPECT_EQ(find_last_character("a/b/c", '/', CodePage::Utf8), 3u);
    EXPECT_EQ(find_text("abc", "", 2, CodePage::Utf8), 2u);
    EXPECT_EQ(find_text("abc", "c", 4, CodePage::Utf8), std::string::npos);
}

TEST(CodePage, TrimKeepsDoubleByteCharacters)
{
    EXPECT_EQ(trim(" \t\r\nab \r\n", CodePage::Utf8), "ab");
    EXPECT_EQ(trim("   ", CodePage::Utf8), "");
    // A lead byte followed by a space is one character: the space is not trimmed off it.
    EXPECT_EQ(trim(" \xB0\x20", CodePage::Cp949), "\xB0\x20");
    EXPECT_EQ(trim(std::string(ga_cp949) + "  ", CodePage::Cp949), ga_cp949);
}

TEST(CodePage, CutNeverSplitsACharacter)
{
    struct Case {
        std::string text;
        std::size_t max_bytes;
        CodePage code_page;
        std::size_t length;
    };
    std::string const two_ga = std::string(ga_cp949) + std::string(ga_cp949);
    std::array const cases {
        Case { two_ga, 3, CodePage::Cp949, 2 },
        Case { two_ga, 4, CodePage::Cp949, 4 },
        Case { "a" + two_ga, 2, CodePage::Cp949, 1 },
        Case { "a" + std::string(ga_utf8), 3, CodePage::Utf8, 1 },
        Case { "a" + std::string(ga_utf8), 4, CodePage::Utf8, 4 },
        Case { "abc\xEA", 4, CodePage::Utf8, 4 }, // a cut sequence is a character of its own
        Case { "abc", 0, CodePage::Utf8, 0 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(cut_length(c.text, c.max_bytes, c.code_page), c.length) << testing::PrintToString(c.text);

    char buffer[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_EQ(copy_cut(buffer, sizeof buffer, "a" + two_ga, CodePage::Cp949), 3u);
    EXPECT_EQ(std::string(buffer), "a" + std::string(ga_cp949));
    EXPECT_EQ(copy_cut(buffer, 1, "abc", CodePage::Utf8), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(copy_cut(buffer, 0, "abc", CodePage::Utf8), 0u);
    buffer[0] = 'x';
    EXPECT_EQ(copy_cut(buffer, sizeof buffer, std::string_view {}, CodePage::Utf8), 0u); // null data
    EXPECT_EQ(buffer[0], '\0');
}

TEST(CodePage, ConversionsRoundTripAndReplaceBadInput)
{
    EXPECT_EQ(to_utf8(ga_cp949, CodePage::Cp949), ga_utf8);
    EXPECT_EQ(from_utf8(ga_utf8, CodePage::Cp949), ga_cp949);
    EXPECT_EQ(to_utf16(ga_cp949, CodePage::Cp949), u"\uAC00");
    EXPECT_EQ(to_utf16(ga_utf8, CodePage::Utf8), u"\uAC00");
    EXPECT_EQ(from_utf16(u"\uAC00a", CodePage::Cp949), std::string(ga_cp949) + "a");
    EXPECT_EQ(from_utf16(u"\uAC00", CodePage::Utf8), ga_utf8);

    struct Case {
        std::string input;
        CodePage from;
        CodePage to;
        std::string output;
    };
    std::array const cases {
        Case { "a\xFF"
               "b",
            CodePage::Cp949, CodePage::Utf8, "a?b" },
        Case { "\x81\x20x", CodePage::Cp949, CodePage::Utf8, "? x" }, // a bad pair keeps its ASCII byte
        Case { "ab\xB0", CodePage::Cp949, CodePage::Utf8, "ab?" }, // lead byte cut at the end
        Case { "a\xC0\xAF"
               "b",
            CodePage::Utf8, CodePage::Utf8, "a??b" },
        Case { "\xF0\x9F\x98\x80!", CodePage::Utf8, CodePage::Cp949, "?!" }, // no emoji in CP949
        Case { "x\xEA\xB0", CodePage::Utf8, CodePage::Cp949, "x??" },
    };
    for (auto const& c : cases) {
        std::string const result = c.to == CodePage::Utf8 ? to_utf8(c.input, c.from) : from_utf8(c.input, c.to);
        EXPECT_EQ(result, c.output) << testing::PrintToString(c.input);
    }
    EXPECT_EQ(from_utf16(u"a\xD800"
                         "b",
                  CodePage::Utf8),
        "a?b"); // unpaired surrogate
    EXPECT_EQ(to_utf16("a\xFF", CodePage::Utf8), u"a?");
}

// UTF-16 files as bytes: either order, a pair of surrogates, a lone one, a byte left over.
TEST(CodePage, Utf16BytesDecodeInEitherOrder)
{
    struct Case {
        std::string_view bytes;
        std::endian order;
        CodePage to;
        std::string output;
    };
    using namespace std::string_view_literals;
    std::array const cases {
        Case { "A\0\x00\xAC"sv, std::endian::little, CodePage::Utf8, "A" + std::string(ga_utf8) },
        Case { "\0A\xAC\x00"sv, std::endian::big, CodePage::Utf8, "A" + std::string(ga_utf8) },
        Case { "\x00\xAC"sv, std::endian::little, CodePage::Cp949, std::string(ga_cp949) },
        Case { "\x3D\xD8\x00\xDE"sv, std::endian::little, CodePage::Utf8, "\xF0\x9F\x98\x80" },
        Case { "\xD8\x3D\xDE\x00"sv, std::endian::big, CodePage::Utf8, "\xF0\x9F\x98\x80" },
        Case { "a\0\x00\xD8"
               "b\0"sv,
            std::endian::little, CodePage::Utf8, "a?b" },
        Case { "a\0b"sv, std::endian::little, CodePage::Utf8, "a" },
        Case { ""sv, std::endian::big, CodePage::Utf8, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(from_utf16_bytes(c.bytes, c.order, c.to), c.output) << testing::PrintToString(c.bytes);
    // A text file says its order with its mark.
    EXPECT_EQ(text_file_to_utf8("\xFF\xFE"
                                "A\0\x00\xAC"sv),
        "A" + std::string(ga_utf8));
    EXPECT_EQ(text_file_to_utf8("\xFE\xFF\0A\xAC\x00"sv), "A" + std::string(ga_utf8));
}

TEST(CodePage, LongTextConvertsWhole)
{
    std::string cp949;
    std::string utf8;
    for (int i = 0; i < 20000; ++i) {
        cp949 += ga_cp949;
        cp949 += 'x';
        utf8 += ga_utf8;
        utf8 += 'x';
    }
    EXPECT_EQ(to_utf8(cp949, CodePage::Cp949), utf8);
    EXPECT_EQ(from_utf8(utf8, CodePage::Cp949), cp949);
    EXPECT_EQ(from_utf16(to_utf16(utf8, CodePage::Utf8), CodePage::Utf8), utf8);
}

TEST(CodePage, EqualsIgnoringCaseFoldsAsciiOnly)
{
    EXPECT_TRUE(equals_ignoring_case("MAIN", "main"));
    EXPECT_TRUE(equals_ignoring_case("Sz_No_Lyric", "sz_no_lyric"));
    EXPECT_FALSE(equals_ignoring_case("main", "mains"));
    EXPECT_FALSE(equals_ignoring_case("\xC3\xA9", "\xC3\x89")); // é and É differ outside ASCII

    CodePage const saved = active_code_page();
    set_active_code_page(CodePage::Cp949);
    // Two different characters whose trail bytes differ only in ASCII case.
    EXPECT_FALSE(equals_ignoring_case("\x81\x41", "\x81\x61"));
    EXPECT_TRUE(equals_ignoring_case("\x81\x41x", "\x81\x41X"));
    set_active_code_page(saved);
}

} // namespace
} // namespace velmora::common
