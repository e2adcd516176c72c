/*
 * Builds a folder holding one tagged audio file and several lyric files, imports it into a new
 * SQLite catalogue, and checks what import_folder counts, reports and stores. The fixture gives
 * each test process its own folder under the test build directory, keyed by process id, and
 * removes it before and after each test. The test needs ffmpeg on the PATH to make the audio file.
 */
#include "player/service/song_signature.h"
#include "signature/signature.h"
#include "tools/lyricsd/importer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace velmora::lyricsd {
namespace {

class Importer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder left by an earlier run with the same process id is cleared first, so the counts
        // below start from nothing.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "album");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void write(std::filesystem::path const& name, std::string const& text)
    {
        std::ofstream(m_folder / name, std::ios::binary) << text;
    }

    std::filesystem::path m_folder
        = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("lyricsd-import-" + std::to_string(::getpid()));
};

TEST_F(Importer, AudioFilesWithLyricsAndPlainLyricFiles)
{
    auto const audio = m_folder / "album" / "track.mp3";
    std::string const command = "ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=5 "
                                "-metadata artist='Alpha Band' -metadata title='First Song' -id3v2_version 3 '"
        + audio.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Lyric files named after the audio file take its tags and length: the stored word-timed song
    // has 5 seconds from the 5-second tone, not the 1.5 seconds its own times reach.
    write("album/track.tqs", "TQS_SYNC 1.0.0.0\r\n[00:01:000][00:01:500]Hello\r\n");
    write("album/track.lrc", "[00:01.00]Hello");
    write("Gamma - Third.tqs", "[00:10:00]line\r\n[01:00:00]last");
    write("Beta - Ignored name.lrc", "[ar:Beta]\n[ti:Second]\n[00:02.00]x");
    // Of the six files, four import (one word-timed, three line-timed), broken.lrc is the only
    // reported problem, and notes.md is passed over without a report.
    write("broken.lrc", "no timed line here");
    write("notes.md", "not a lyric");

    auto catalogue = Catalogue::open(m_folder / "catalogue.db");
    ASSERT_TRUE(catalogue) << catalogue.error();
    auto const report = import_folder(*catalogue, m_folder);
    EXPECT_EQ(report.word_timed, 1);
    EXPECT_EQ(report.line_timed, 3);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("broken.lrc"), std::string::npos);

    // The audio file gives its tags, its length and the signature the player computes.
    auto const signature = service::song_signature(audio, &signature::get_tonesig3);
    ASSERT_TRUE(signature);
    auto const signed_song = catalogue->song_by_signature(*signature).value();
    ASSERT_TRUE(signed_song);
    auto const word_timed = catalogue->song(*signed_song, Form::WordTimed).value();
    ASSERT_TRUE(word_timed);
    EXPECT_EQ(word_timed->artist, "Alpha Band");
    EXPECT_EQ(word_timed->title, "First Song");
    EXPECT_EQ(word_timed->length_seconds, 5);
    // The names are given without their spaces and still find the line-timed entry made from
    // track.lrc.
    EXPECT_EQ(catalogue->find_songs("AlphaBand", "FirstSong", Form::LineTimed, 10)->size(), 1u);

    // Plain files: names from the file name, or from the lyric's own tags.
    auto const third = catalogue->find_songs("Gamma", "Third", Form::LineTimed, 10).value();
    ASSERT_EQ(third.size(), 1u);
    // 60 comes from the last time, [01:00:00].
    EXPECT_EQ(third[0].length_seconds, 60);
    // The tags [ar:Beta] and [ti:Second] take the place of the artist and title in the file name.
    EXPECT_EQ(catalogue->find_songs("Beta", "Second", Form::LineTimed, 10)->size(), 1u);

    // Importing again replaces the entries instead of doubling them.
    auto const again = import_folder(*catalogue, m_folder);
    EXPECT_EQ(again.word_timed + again.line_timed, 4);
    EXPECT_EQ(catalogue->song_count(), 4);
}

} // namespace
} // namespace velmora::lyricsd
