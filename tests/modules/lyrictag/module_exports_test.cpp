// The exports of TQSGenDll.so beyond marking: player information, questions about a file's
// lyrics, and the automatic fetch from a sidecar file.

#include "common/codepage.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"
#include "tests/modules/lyrictag/lyric_modules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::lyrictag {
namespace {

class TQSGenDllExports : public ::testing::Test {
protected:
    test::ScratchDirectory m_scratch;
    testing::LyricModules m_modules;
};

TEST_F(TQSGenDllExports, PlayerInformationTable)
{
    auto init = m_modules.writer<std::int32_t(char const*)>("TQSInitPlayerInfo");
    auto get = m_modules.writer<std::int32_t(TQSPlayerInfoTable*)>("GetPlayerInfos");
    auto set = m_modules.writer<void(std::int32_t)>("TQSSetPlayerInfo");
    auto current = m_modules.writer<std::int32_t()>("GetCurrPlayerIndex");

    EXPECT_EQ(init((m_scratch / "missing.ini").c_str()), 0);
    EXPECT_EQ(current(), -1);
    std::string ini = "[PlayerInfos]\nCount=60\nPlayer0=7,1\nPlayer1=oops\nPlayer2= 9 , 0 \n";
    test::write_bytes(m_scratch / "PlayerInfos.ini", ini);
    EXPECT_NE(init((m_scratch / "PlayerInfos.ini").c_str()), 0);
    TQSPlayerInfoTable table {};
    EXPECT_EQ(get(&table), 2);
    EXPECT_EQ(table.entries[0].identifier, 7);
    EXPECT_EQ(table.entries[1].identifier, 9);
    EXPECT_EQ(table.entries[1].flags, 0);
    set(9);
    EXPECT_EQ(current(), 1);
    set(3);
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(get(nullptr), 0);
}

TEST_F(TQSGenDllExports, RequestsAboutAFile)
{
    auto file = m_scratch / "song.mp3";
    testing::make_audio(testing::kind_samples[0], file);
    char buffer[16] {};
    TQSLyricsRequest request {
        .result = {}, .artist = "A", .title = "T", .path = file.c_str(), .text = buffer, .text_size = sizeof buffer
    };
    auto is_lyrics = m_modules.writer<std::int32_t(char const*)>("TQSIsLyrics");
    auto full = m_modules.writer<std::int32_t(TQSLyricsRequest*)>("TQSGetFullLyricsAnsi");
    auto one_line = m_modules.writer<std::int32_t(TQSLyricsRequest*)>("TQSGetLyricsOneLineAnsi");
    auto automatic = m_modules.writer<std::int32_t(TQSLyricsRequest*)>("TQSAutoGetLyricsAnsi");
    auto set_lyrics = m_modules.writer<std::int32_t(char const*, char const*)>("TQSSetLyricsAnsi");

    EXPECT_EQ(is_lyrics(file.c_str()), 0);
    EXPECT_EQ(automatic(&request), 0);
    EXPECT_STREQ(request.result, "no lyrics beside the song");

    test::write_bytes(m_scratch / "song.lrc", "[00:00.50]from the side\n[00:00.90]second");
    EXPECT_EQ(automatic(&request), 1);
    EXPECT_STREQ(request.result, "TQS 1.0");
    EXPECT_EQ(is_lyrics(file.c_str()), 1);
    EXPECT_EQ(full(&request), TQSLyricsLineTimed);
    EXPECT_STREQ(buffer, "[00:00:50]from "); // cut to the caller's buffer
    EXPECT_EQ(one_line(&request), 2);
    EXPECT_STREQ(buffer, "from the side");

    EXPECT_EQ(set_lyrics(file.c_str(), "TQS_SYNC 1.0.0.0\r\n[00:00:100][00:00:500]w\r\n"), 1);
    EXPECT_EQ(m_modules.mode(file), TQSLyricsWordTimed);
    EXPECT_EQ(set_lyrics(nullptr, "x"), 0);
    EXPECT_EQ(full(nullptr), 0);
    request.path = nullptr;
    EXPECT_EQ(automatic(&request), 0);
}

// The player hands paths over as texts of its code page; the names on disk are UTF-8. Each
// module keeps the code page it found at its first use, so this runs in a process of its own.
TEST_F(TQSGenDllExports, PathsInTheLegacyCodePage)
{
    auto file = m_scratch / "\xEB\x85\xB8\xEB\x9E\x98.mp3"; // a Korean name
    testing::make_audio(testing::kind_samples[0], file);
    auto const in_legacy_code_page = [&] {
        ::setenv("VELMORA_CODEPAGE", "CP949", 1);
        common::set_active_code_page(common::CodePage::Cp949);
        testing::LyricModules modules;
        std::string const path = common::from_fs_path(file);
        std::string const text = "[00:00:50]one\r\n[00:00:90]two";
        bool const ok = path.ends_with("/\xB3\xEB\xB7\xA1.mp3") && modules.mark_line_timed(path, text) == 1
            && modules.mode(path) == TQSLyricsLineTimed && modules.text(path) == text
            && modules.writer<std::int32_t(char const*)>("TQSIsLyrics")(path.c_str()) == 1
            && modules.erase("TQSDeleteLyricsAnsi", path) == 1 && modules.mode(path) == TQSLyricsNone;
        std::_Exit(ok ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(in_legacy_code_page(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(m_scratch.path()), std::filesystem::directory_iterator()),
        1); // nothing made under another name
}

// A FIFO named like a song: opening it for reading would wait for a writer that never comes.
// The calls run in a child that an alarm ends should they hang.
TEST_F(TQSGenDllExports, SpecialFilesAreNoSongs)
{
    auto const fifo = (m_scratch / "pipe.mp3").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto const refused = [&] {
        ::alarm(20);
        bool const ok = m_modules.mode(fifo) == TQSLyricsNone && !m_modules.text(fifo)
            && m_modules.writer<std::int32_t(char const*)>("TQSIsLyrics")(fifo.c_str()) == 0
            && m_modules.mark_line_timed(fifo, "[00:00:50]one\r\n[00:00:90]two") == 0
            && m_modules.erase("DeleteLyricsTQS20", fifo) == 0 && m_modules.erase("TQSDeleteLyricsAnsi", fifo) == 0;
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace velmora::lyrictag
