/*
 * Feeds parse_lyric_text hand-made lyric texts and checks the form, names, length and stored text
 * it returns. Whatever the input form or encoding, the stored text is UTF-8 with CRLF line breaks.
 * Line-timed results keep only their timed lines, written as [mm:ss:cc] with hundredths. Input
 * without any timed line is refused.
 */
#include "tools/lyricsd/lyric_files.h"

#include <gtest/gtest.h>

namespace velmora::lyricsd {
namespace {

TEST(LyricFiles, WordTimedText)
{
    auto const file = parse_lyric_text("?TQS_SYNC 1.0.0.0\nTitle=Second \nSinger=Beta\n"
                                       "[00:01:000][00:01:500]Hel[00:01:500][00:02:000]lo\n"
                                       "[00:03:000][00:05:250]end\n");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->form, Form::WordTimed);
    EXPECT_EQ(file->artist, "Beta");
    // The title keeps its trailing space, and the leading '?' stays in the stored text.
    EXPECT_EQ(file->title, "Second ");
    EXPECT_EQ(file->length_seconds, 6); // 5.25 s rounded up
    // Bare LF line breaks come back as CRLF.
    EXPECT_EQ(file->text,
        "?TQS_SYNC 1.0.0.0\r\nTitle=Second \r\nSinger=Beta\r\n"
        "[00:01:000][00:01:500]Hel[00:01:500][00:02:000]lo\r\n[00:03:000][00:05:250]end\r\n");
    EXPECT_FALSE(parse_lyric_text("TQS_SYNC 1.0.0.0\r\nTitle=x\r\nno timed line\r\n"));
}

// Lyric files as older editors saved them: UTF-16 in either byte order, or the Korean code page.
TEST(LyricFiles, EncodingsOfOlderEditors)
{
    auto utf16 = [](std::u16string_view text, bool little) {
        // The two leading bytes are the byte order mark for the chosen order; then each 16-bit
        // unit goes out low byte first or high byte first.
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t const unit : text) {
            char const high = static_cast<char>(unit >> 8);
            char const low = static_cast<char>(unit & 0xFF);
            bytes += little ? std::string { low, high } : std::string { high, low };
        }
        return bytes;
    };
    // All three inputs must give this same UTF-8 text, without the final line break.
    std::string const expected = "[00:00:50]\xEB\x85\xB8\xEB\x9E\x98\r\n[00:02:01]two";
    for (bool const little : { true, false }) {
        auto const file = parse_lyric_text(utf16(u"[00:00:50]\uB178\uB798\r\n[00:02:01]two\r\n", little));
        ASSERT_TRUE(file) << file.error();
        EXPECT_EQ(file->text, expected);
    }
    auto const korean = parse_lyric_text("[00:00:50]\xB3\xEB\xB7\xA1\r\n[00:02:01]two\r\n");
    ASSERT_TRUE(korean) << korean.error();
    EXPECT_EQ(korean->text, expected);
}

TEST(LyricFiles, LineTimedText)
{
    auto const file = parse_lyric_text("\xEF\xBB\xBF[00:00:50]one\r\n[00:02:01]two\r\nuntimed\r\n");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->form, Form::LineTimed);
    // The three leading bytes and the untimed line are gone, and no CRLF follows the last line.
    EXPECT_EQ(file->text, "[00:00:50]one\r\n[00:02:01]two");
    // The last time, [00:02:01], is 2.01 seconds, rounded up to 3.
    EXPECT_EQ(file->length_seconds, 3);
    EXPECT_FALSE(parse_lyric_text("just words\r\nand more"));
    EXPECT_FALSE(parse_lyric_text(""));
}

TEST(LyricFiles, LrcIsConverted)
{
    // The offset takes 500 ms off every time: [00:04.123] becomes 3.623 s, written [00:03:62], and
    // [00:12.50] becomes [00:12:00]. The line with two times is written twice, and [bad]x is
    // dropped.
    auto const plain = parse_lyric_text("[ar:Delta]\n[ti:Fourth]\n[length: 03:59]\n[offset:+500]\n"
                                        "[00:12.50][01:02.5]chorus\n[00:03]start\n[00:04.123]ms\n[bad]x\n");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(plain->form, Form::LineTimed);
    EXPECT_EQ(plain->artist, "Delta");
    EXPECT_EQ(plain->title, "Fourth");
    // [length: 03:59] gives 3 × 60 + 59 = 239.
    EXPECT_EQ(plain->length_seconds, 239);
    // Sorted by time, with the offset applied (500 ms earlier).
    EXPECT_EQ(plain->text, "[00:02:50]start\r\n[00:03:62]ms\r\n[00:12:00]chorus\r\n[01:02:00]chorus");

    // Word times make word-timed text; without "[length:]" the last time gives the length.
    auto const enhanced = parse_lyric_text("[00:01.00]<00:01.00>Hel<00:01.50>lo\n[00:02.00]<00:02.00>end\n");
    ASSERT_TRUE(enhanced) << enhanced.error();
    EXPECT_EQ(enhanced->form, Form::WordTimed);
    EXPECT_TRUE(enhanced->text.starts_with("TQS_SYNC 1.0.0.0\r\n"));
    // The last time here is 2.00 s, so the length is at least 2.
    EXPECT_GE(enhanced->length_seconds, 2);

    // A "[length:]" no song has is left aside; the lyric's own times give the length.
    for (char const* length :
        { "[length: 50000000:00]", "[length: 99999999999999999999:00]", "[length: 00:9999999999]" }) {
        // Each value is 50000000 minutes, a number past 64-bit range, or 9999999999 seconds. In
        // every case the last time, 1.00 s, gives exactly 1, with nothing to round up.
        auto const odd = parse_lyric_text(std::string(length) + "\n[00:01.00]x\n");
        ASSERT_TRUE(odd) << length;
        EXPECT_EQ(odd->length_seconds, 1) << length;
    }
}

TEST(LyricFiles, Cp949TextBecomesUtf8)
{
    // "[00:01:00]가" in CP949.
    auto const file = parse_lyric_text("[00:01:00]\xB0\xA1");
    ASSERT_TRUE(file) << file.error();
    // The two code-page bytes come out as three UTF-8 bytes.
    EXPECT_EQ(file->text, "[00:01:00]\xEA\xB0\x80");
}

} // namespace
} // namespace velmora::lyricsd
