/*
 * Checks the play-list reader and writer: all three formats round-trip through files, paths that
 * are not UTF-8 come back byte for byte, lists in other players' shapes parse into locations and
 * titles resolved against a base folder, hostile input is refused or cut to limits, and missing or
 * oversized files report a reason. parse_list and format_list work on bytes in memory, while
 * read_list and write_list wrap them with files, and format_of picks the format from the
 * extension.
 */
#include "common/codepage.h"
#include "modules/PlayList/model/play_list_file.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::playlist::test {
namespace {

using velmora::test::ScratchDirectory;

// The bytes of a literal, inner NULs included.
template<std::size_t Size> std::string bytes(char const (&literal)[Size])
{
    // Size - 1 drops only the literal's closing NUL; building from a char pointer would stop at
    // the first inner NUL, which the UTF-16 cases need to keep.
    return std::string(literal, Size - 1);
}

// Covers a UTF-8 Korean path and title, commas, equals and percent signs in a name, a stream
// address with a query, and empty titles with zero lengths.
std::vector<ListItem> sample_items()
{
    return {
        { "/music/가수/첫 노래.mp3", "가수 - 첫 노래", 215 },
        { "/music/with, comma = and % signs.ogg", "", 0 },
        { "http://radio.example:8000/stream?id=3", "Radio", 0 },
        { "/music/plain.wav", "Plain", 3 },
    };
}

TEST(PlayListFileTest, EveryFormatReadsBackWhatItWrote)
{
    ScratchDirectory directory;
    for (auto const format : { ListFormat::M3u, ListFormat::M3u8, ListFormat::Pls }) {
        auto const path = directory
            / (format == ListFormat::Pls        ? "list.pls"
                    : format == ListFormat::M3u ? "list.m3u"
                                                : "list.m3u8");
        ASSERT_TRUE(write_list(path, sample_items(), format, 2));
        auto const read = read_list(path);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->items, sample_items()) << path;
        EXPECT_EQ(read->skipped, 0u);
        // Only the M3U forms keep the current index 2; PLS comes back with no current entry.
        EXPECT_EQ(read->current, format == ListFormat::Pls ? std::nullopt : std::optional<std::size_t>(2));
    }
}

// A file named in the old Korean code page on a UTF-8 system: its path is no UTF-8. Written
// into a list, it must come back byte for byte and leave the other entries' UTF-8 names alone
// (a list read as CP949 as a whole turned "첫 노래" into other characters).
TEST(PlayListFileTest, PathsThatAreNoUtf8ComeBackByteForByteAndSpoilNoOtherEntry)
{
    // The active code page is process-wide; it is set here so the result does not depend on which
    // test ran before.
    common::set_active_code_page(common::CodePage::Utf8);
    ScratchDirectory directory;
    // Converted to CP949 bytes, so the path is not valid UTF-8; it also carries a backslash and a
    // percent sign.
    std::string const cp949_name = common::from_utf8("/music/한글\\노래 100%.mp3", common::CodePage::Cp949);
    std::vector<ListItem> const written {
        { "/music/가수/첫 노래.mp3", "가수 - 첫 노래", 215 },
        { cp949_name, cp949_name, 61 },
        { "http://radio.example/live", "Radio", 0 },
    };
    for (auto const* name : { "list.m3u8", "list.m3u", "list.pls" }) {
        auto const path = directory / name;
        ASSERT_TRUE(write_list(path, written, *format_of(path), std::nullopt));
        auto const read = read_list(path);
        ASSERT_TRUE(read) << name << ": " << read.error();
        ASSERT_EQ(read->items.size(), written.size()) << name;
        EXPECT_EQ(read->items[0], written[0]) << name;
        EXPECT_EQ(read->items[1].location, cp949_name) << name;
        // The location stays as raw bytes, but the title is read back converted from CP949 to
        // UTF-8.
        EXPECT_EQ(read->items[1].title, common::to_utf8(cp949_name, common::CodePage::Cp949)) << name;
        EXPECT_EQ(read->items[2], written[2]) << name;
    }
}

TEST(PlayListFileTest, WhatOtherPlayersWriteIsUnderstood)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::vector<std::string> locations;
        std::vector<std::string> titles;
    };
    std::string const cp949_name = common::from_utf8("노래.mp3", common::CodePage::Cp949);
    // Relative entries resolve against the /base passed below: "sub\\b.mp3" becomes
    // "/base/sub/b.mp3" and "../c.mp3" becomes "/c.mp3". In the PLS case entries follow their
    // numbers, FileX is dropped and NumberOfEntries is ignored.
    Case const cases[] = {
        { "plain M3U with CRLF and relative paths", "a.mp3\r\nsub\\b.mp3\r\n../c.mp3\r\n",
            { "/base/a.mp3", "/base/sub/b.mp3", "/c.mp3" }, { "", "", "" } },
        { "extended M3U with a byte-order mark", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:12,Artist - Title\n/x/a.mp3\n",
            { "/x/a.mp3" }, { "Artist - Title" } },
        { "old Mac line breaks", "#EXTM3U\r/x/a.mp3\r/x/b.mp3", { "/x/a.mp3", "/x/b.mp3" }, { "", "" } },
        { "CP949 paths of an old Korean player", "D:\\" + cp949_name + "\n" + cp949_name + "\n",
            { "D:/노래.mp3", "/base/노래.mp3" }, { "", "" } },
        { "UTF-16 with a mark", bytes("\xFF\xFE/\0a\0.\0m\0p\0003\0"), { "/a.mp3" }, { "" } },
        { "UTF-16 without a mark", bytes("/\0a\0.\0m\0p\0003\0\n\0"), { "/a.mp3" }, { "" } },
        { "file addresses and streams", "file:///m/a%20b.mp3\nfile://localhost/m/c.mp3\nmms://host/live\nHTTP://X/Y\n",
            { "/m/a b.mp3", "/m/c.mp3", "mms://host/live", "HTTP://X/Y" }, { "", "", "", "" } },
        { "PLS numbered out of order, with gaps and noise",
            "[playlist]\nFile3=/c.mp3\nTitle1=First\nFile1=/a.mp3\nLength1=61\nFileX=/"
            "bad.mp3\nNumberOfEntries=9\nnonsense\n",
            { "/a.mp3", "/c.mp3" }, { "First", "" } },
        { "a .pls-named M3U list", "#EXTM3U\n/a.mp3\n", { "/a.mp3" }, { "" } },
        { "only comments", "#EXTM3U\n#EXTINF:1,x\n", {}, {} },
        { "empty", "", {}, {} },
    };
    for (auto const& test : cases) {
        auto const read = parse_list(test.bytes, "/base");
        ASSERT_TRUE(read) << test.name << ": " << read.error();
        std::vector<std::string> locations;
        std::vector<std::string> titles;
        for (auto const& item : read->items) {
            locations.push_back(item.location);
            titles.push_back(item.title);
        }
        EXPECT_EQ(locations, test.locations) << test.name;
        EXPECT_EQ(titles, test.titles) << test.name;
    }
}

TEST(PlayListFileTest, HostileFilesAreRefusedOrCutDown)
{
    // Both byte runs are refused outright: parse_list returns no value instead of an empty list.
    EXPECT_FALSE(parse_list(bytes("ID3\x03\0\0\0\0\x0f\x76\xff\xfb\x90\x64\0"), "/"));
    EXPECT_FALSE(parse_list(bytes("\x7f"
                                  "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0"),
        "/"));

    // Unsupported schemes do not fail the list; they are left out and counted in skipped.
    auto const other_schemes = parse_list("spotify:track:4uLU6hMCjMI75M1A2tKUQC\nftp://host/a.mp3\n/ok.mp3\n", "/");
    ASSERT_TRUE(other_schemes);
    EXPECT_EQ(other_schemes->items.size(), 1u);
    EXPECT_EQ(other_schemes->skipped, 2u);

    std::string long_line(40 * 1024, 'a');
    // The over-long line yields no entry, and a current index beyond the list is dropped rather
    // than kept.
    auto const too_long = parse_list(long_line + "\n/ok.mp3\n#VELMORA-CURRENT:99\n", "/");
    ASSERT_TRUE(too_long);
    EXPECT_EQ(too_long->items.size(), 1u);
    EXPECT_EQ(too_long->current, std::nullopt) << "a current entry past the list is dropped";

    std::string many;
    // Five entries past the limit: the first max_list_items are kept and the rest are counted as
    // skipped.
    for (std::size_t index = 0; index < max_list_items + 5; ++index)
        many += "/" + std::to_string(index) + ".mp3\n";
    auto const huge_list = parse_list(many, "/");
    ASSERT_TRUE(huge_list);
    EXPECT_EQ(huge_list->items.size(), max_list_items);
    EXPECT_EQ(huge_list->skipped, 5u);

    std::string pls = "[playlist]\n";
    // Numbers that overflow or are negative drop their entries, while the largest one given here
    // is still accepted.
    pls += "File99999999999999999999=/overflow.mp3\nFile-1=/negative.mp3\nFile2147483647=/last.mp3\n";
    auto const odd_numbers = parse_list(pls, "/");
    ASSERT_TRUE(odd_numbers);
    ASSERT_EQ(odd_numbers->items.size(), 1u);
    EXPECT_EQ(odd_numbers->items[0].location, "/last.mp3");
}

TEST(PlayListFileTest, FilesTooLargeMissingOrUnreadableSayWhy)
{
    ScratchDirectory directory;
    auto const big = directory / "big.m3u";
    {
        std::ofstream out(big, std::ios::binary);
        // Seeking past max_list_file_size and then writing one byte makes a file larger than the
        // limit without writing its contents.
        out.seekp(static_cast<std::streamoff>(max_list_file_size) + 1);
        out.put('\n');
    }
    auto const too_big = read_list(big);
    ASSERT_FALSE(too_big);
    EXPECT_NE(too_big.error().find("larger than a play list may be"), std::string::npos) << too_big.error();

    auto const missing = read_list(directory / "none.m3u");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("does not exist"), std::string::npos);

    // Extensions are matched without regard to case; an unknown one gives no format.
    EXPECT_EQ(format_of("a.M3U8"), ListFormat::M3u8);
    EXPECT_EQ(format_of("a.Pls"), ListFormat::Pls);
    EXPECT_EQ(format_of("a.txt"), std::nullopt);
}

TEST(PlayListFileTest, ListsAreWrittenInTheirEncodingAndLineBreaksNeverSplitAnEntry)
{
    // M3U is written in the active code page, so the CP949 location stays as raw bytes, while M3U8
    // converts it to UTF-8; the newline in the title becomes a space, so the entry stays on one
    // line.
    common::set_active_code_page(common::CodePage::Cp949);
    std::string const location = common::from_utf8("/m/노래.mp3", common::CodePage::Cp949);
    std::vector<ListItem> const items { { location, "two\nlines", 5 } };
    std::string const m3u = format_list(items, ListFormat::M3u);
    std::string const m3u8 = format_list(items, ListFormat::M3u8);
    common::set_active_code_page(common::CodePage::Utf8);
    EXPECT_EQ(m3u, "#EXTM3U\n#EXTINF:5,two lines\n" + location + "\n");
    EXPECT_EQ(m3u8, "#EXTM3U\n#EXTINF:5,two lines\n/m/노래.mp3\n");
}

} // namespace
} // namespace velmora::playlist::test
