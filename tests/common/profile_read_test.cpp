// Reading profile files: matching rules, defaults, buffer cuts, integers and bad input.

#include "common/codepage.h"
#include "common/profile.h"
#include "tests/common/scratch_directory.h"

#include <array>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::common {
namespace {

using test::ScratchDirectory;
using test::write_bytes;

// The sample has a comment, keys written twice, a second section whose name differs only in case,
// CRLF lines and then LF lines, integers too large for int, a header with no "]", and a last line
// with no break.
constexpr std::string_view sample = "; the player's preferences\r\n"
                                    "[MAIN]\r\n"
                                    "volume=120\r\n"
                                    "  Shuffle =  1  \r\n"
                                    "buff=-20\r\n"
                                    "evpopno=\"quoted text\"\r\n"
                                    "empty=\r\n"
                                    "no equals sign here\r\n"
                                    "volume=99\r\n"
                                    "; skin=commented\r\n"
                                    "\r\n"
                                    "[Main]\r\n"
                                    "alwaystop=1\r\n"
                                    "[DESK_LYRICS_INFO]\n"
                                    "ydis=12abc\n"
                                    "ypos=+7\n"
                                    "arrange=abc\n"
                                    "big=99999999999\n"
                                    "small=-99999999999\n"
                                    "[unterminated\n"
                                    "key=value";

// Each test gets its own scratch directory with the sample written into it and loaded, so no test
// sees another test's changes.
class ProfileRead : public testing::Test {
protected:
    void SetUp() override
    {
        write_bytes(m_directory / "Info.ini", sample);
        m_file = ProfileFile::load(m_directory / "Info.ini");
    }

    ScratchDirectory m_directory;
    // The member is loaded from an empty path so it holds a value until SetUp replaces it.
    ProfileFile m_file = ProfileFile::load({});
};

TEST_F(ProfileRead, StringsMatchWithoutCaseAndFirstMatchWins)
{
    struct Case {
        std::string_view section;
        std::string_view key;
        std::string_view expected;
    };
    std::array const cases {
        Case { "MAIN", "volume", "120" }, // the first of two "volume" keys
        Case { "main", "VOLUME", "120" },
        Case { "Main", "shuffle", "1" }, // spaces around key and value trimmed
        Case { "MAIN", "evpopno", "quoted text" }, // one pair of quotes stripped
        Case { "MAIN", "empty", "" },
        Case { "MAIN", "alwaystop", "(default)" }, // only in the second, duplicate [Main]
        Case { "MAIN", "skin", "(default)" }, // commented out
        Case { "MAIN", "no equals sign here", "(default)" },
        Case { "unterminated", "key", "value" }, // header without "]", last line without break
        Case { "missing", "volume", "(default)" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(m_file.read_string(c.section, c.key, "(default)"), c.expected) << c.section << "/" << c.key;
    // find searches only the first section of a given name, so a key that appears only under the
    // second [Main] is not found.
    EXPECT_FALSE(m_file.find("MAIN", "alwaystop"));
    // Unlike read_string, find tells an empty value ("") apart from a missing key.
    EXPECT_EQ(m_file.find("main", "EMPTY"), "");
}

// read_int reads an optional sign and the leading digits and stops at the first other character,
// so "12abc" gives 12 and "+7" gives 7. Values past the range of int are clamped, so 99999999999
// gives 2147483647. An empty value gives the fallback, but a value with no digits gives 0.
TEST_F(ProfileRead, IntegersParseLeadingDigitsWithSign)
{
    struct Case {
        std::string_view section;
        std::string_view key;
        int fallback;
        int expected;
    };
    std::array const cases {
        Case { "MAIN", "volume", 0, 120 },
        Case { "MAIN", "buff", 0, -20 },
        Case { "MAIN", "empty", 5, 5 }, // an empty value reads as the default
        Case { "MAIN", "absent", 7, 7 },
        Case { "DESK_LYRICS_INFO", "ydis", 0, 12 },
        Case { "DESK_LYRICS_INFO", "ypos", 0, 7 },
        Case { "DESK_LYRICS_INFO", "arrange", 3, 0 }, // present but not a number: 0
        Case { "DESK_LYRICS_INFO", "big", 0, 2147483647 },
        Case { "DESK_LYRICS_INFO", "small", 0, -2147483647 - 1 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(m_file.read_int(c.section, c.key, c.fallback), c.expected) << c.section << "/" << c.key;
}

// Only the first of each repeated section or key is listed. Lines without "=" and commented lines
// are not listed as keys.
TEST_F(ProfileRead, EnumeratesFirstSectionsAndKeys)
{
    EXPECT_EQ(m_file.sections(), (std::vector<std::string> { "MAIN", "DESK_LYRICS_INFO", "unterminated" }));
    EXPECT_EQ(m_file.keys("main"), (std::vector<std::string> { "volume", "Shuffle", "buff", "evpopno", "empty" }));
    EXPECT_TRUE(m_file.keys("nothing").empty());
}

// read_string returns at most size - 1 bytes, with a default size of 260; sizes 1 and 0 give an
// empty string. The cut steps back to a character boundary: with size 6 there is room for 5 bytes,
// so of two three-byte characters only the first is kept.
TEST(ProfileBuffer, StringsAreCutLikeACallerBufferWouldHoldThem)
{
    ScratchDirectory directory;
    std::string const value_259(259, 'v');
    std::string const value_300(300, 'w');
    write_bytes(
        directory / "a.ini", "[S]\nexact=" + value_259 + "\nlong=" + value_300 + "\nkorean=\xEA\xB0\x80\xEA\xB0\x80\n");
    auto const file = ProfileFile::load(directory / "a.ini");

    EXPECT_EQ(file.read_string("S", "exact"), value_259); // 259 bytes and the NUL fit 260
    EXPECT_EQ(file.read_string("S", "long"), value_300.substr(0, 259));
    EXPECT_EQ(file.read_string("S", "long", "", 15), value_300.substr(0, 14));
    EXPECT_EQ(file.read_string("S", "long", "", 1), "");
    EXPECT_EQ(file.read_string("S", "long", "", 0), "");
    EXPECT_EQ(file.read_string("S", "absent", "fallback text", 5), "fall"); // defaults are cut too
    EXPECT_EQ(file.read_string("S", "korean", "", 6), "\xEA\xB0\x80"); // never half a character
    EXPECT_EQ(file.find("S", "long"), value_300); // find is not cut

    // The buffer is filled with 'x' beforehand, so any byte written past the given size would show
    // up.
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // The return value counts the bytes copied without the NUL. The NUL itself lands at buffer[4],
    // which is what lets std::string(buffer) stop there.
    EXPECT_EQ(get_profile_string("s", "LONG", "", buffer, 5, directory / "a.ini"), 4u);
    EXPECT_EQ(std::string(buffer), "wwww");
    EXPECT_EQ(buffer[5], 'x'); // nothing written past the buffer
    // A size of 3 leaves room for two bytes.
    EXPECT_EQ(get_profile_string("s", "long", "", directory / "a.ini", 3), "ww");
    EXPECT_EQ(get_profile_int("S", "missing", -4, directory / "a.ini"), -4);
}

// In the binary case "[MAIN]\nvolume=5" comes before the NUL, yet volume still reads as the
// default, so content with NUL bytes is dropped as a whole. The 5000-byte key is longer than any
// buffer and must not cause a false match.
TEST(ProfileBadInput, UnusableFilesReadAsDefaults)
{
    ScratchDirectory directory;
    struct Case {
        std::string_view name;
        std::string bytes;
    };
    std::array const cases {
        Case { "empty", "" },
        Case { "binary", std::string("[MAIN]\nvolume=5\n\0\x01\x02", 19) },
        Case { "only breaks", "\r\n\n\r\r\n" },
        Case { "garbage", "\xFF\xFE[\x81]\x81=\x81\n=\n[\n]=]\n" },
        Case { "key longer than any buffer", "[MAIN]\n" + std::string(5000, 'k') + "=1\n" },
    };
    for (auto const& c : cases) {
        write_bytes(directory / "bad.ini", c.bytes);
        auto const file = ProfileFile::load(directory / "bad.ini");
        EXPECT_EQ(file.read_int("MAIN", "volume", 42), 42) << c.name;
        EXPECT_EQ(file.read_string("MAIN", "volume", "d"), "d") << c.name;
    }
    auto const missing = ProfileFile::load(directory / "no such file.ini");
    EXPECT_EQ(missing.read_string("MAIN", "volume", "d"), "d");
    EXPECT_TRUE(missing.sections().empty());
    // Loading a directory reads as an empty file.
    auto const folder = ProfileFile::load(directory.path());
    EXPECT_EQ(folder.read_int("MAIN", "volume", 3), 3);

    // A named pipe in the file's place has no writer: reading it must not wait for one.
    auto const pipe = directory / "pipe.ini";
    // Opening a FIFO for reading blocks until a writer appears, so load has to get by without one.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Loading runs on its own thread so the test can stop waiting after a timeout instead of
    // hanging.
    auto loading = std::async(std::launch::async, [&] {
        auto file = ProfileFile::load(pipe);
        file.write_string("MAIN", "volume", "5");
        return std::pair { file.read_int("MAIN", "volume", 4), file.save() };
    });
    bool const answered = loading.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) // let the reader go
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(answered);
    auto const [volume, saved] = loading.get();
    // The value written in memory still reads back, even though the file behind it could not be
    // read.
    EXPECT_EQ(volume, 5);
    EXPECT_FALSE(saved) << "a pipe is no profile to overwrite";
}

TEST(ProfileBadInput, InvalidMultibyteBytesAreKeptAsTheyStand)
{
    ScratchDirectory directory;
    // In CP949 a lead byte takes the next byte with it, even a "]" or a "=".
    write_bytes(directory / "a.ini", "[\xB0\xA1]\n\xB0\x5D=\xFF\xC0\n[X]\nk=\x81\n[\xB0]]\n\xB0==v\n");
    CodePage const saved = active_code_page();
    set_active_code_page(CodePage::Cp949);
    auto const file = ProfileFile::load(directory / "a.ini");
    EXPECT_EQ(file.read_string("\xB0\xA1", "\xB0\x5D"), "\xFF\xC0");
    EXPECT_EQ(file.read_string("X", "k"), "\x81");
    // A lead byte with no valid trail byte is kept by itself, and with size 2 its single byte
    // still fits.
    EXPECT_EQ(file.read_string("X", "k", "", 2), "\x81");
    EXPECT_EQ(file.read_string("\xB0]", "\xB0="), "v");
    // EXPECT does not return early, so the global code page is restored even when a check fails.
    set_active_code_page(saved);
}

// With 100000 keys, lookups must find both the last key and, without regard to case, the first.
TEST(ProfileBadInput, HugeFilesReadFastAndOversizedOnesAreLeftAlone)
{
    ScratchDirectory directory;
    std::string text = "[MAIN]\n";
    for (int i = 0; i < 100000; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    write_bytes(directory / "huge.ini", text);
    auto const file = ProfileFile::load(directory / "huge.ini");
    EXPECT_EQ(file.read_int("MAIN", "key99999"), 99999);
    EXPECT_EQ(file.read_int("main", "KEY0", -1), 0);

    // Past the size limit the file is not read, and a write must not replace it.
    std::filesystem::resize_file(directory / "huge.ini", ProfileFile::max_file_size + 1);
    auto oversized = ProfileFile::load(directory / "huge.ini");
    EXPECT_EQ(oversized.read_int("MAIN", "key1", -1), -1);
    oversized.write_int("MAIN", "volume", 1);
    EXPECT_FALSE(oversized.save());
    // The unchanged size shows that the refused save did not replace the file.
    EXPECT_EQ(std::filesystem::file_size(directory / "huge.ini"), ProfileFile::max_file_size + 1);
}

} // namespace
} // namespace velmora::common
