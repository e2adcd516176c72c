/*
 * Tests cached_cover_art, which takes the picture a song carries and answers with the path of a
 * .jpg copy in the given cache folder, or with nothing. The songs are made on the spot with the
 * ffmpeg command-line tool, so it must be on the path. The same picture, whether asked for twice
 * or carried by two songs, ends up as one file, and when there is nothing to cache the folder is
 * not created.
 */
#include "player/mpris/cover_art.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace velmora::mpris {
namespace {

namespace fs = std::filesystem;

class CoverArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the process id so that runs at the same time do not share it,
        // and leftovers of an earlier run are removed first.
        m_directory = fs::path(::testing::TempDir()) / ("cover-art-" + std::to_string(getpid()));
        fs::remove_all(m_directory);
        fs::create_directories(m_directory);
    }
    void TearDown() override { fs::remove_all(m_directory); }

    // A second of sound with (or without) a small red picture as its front cover.
    fs::path song(std::string const& name, bool with_picture)
    {
        auto const path = m_directory / name;
        std::string command = "ffmpeg -loglevel error -y -f lavfi -i sine=duration=1";
        // The picture is one 8 by 8 red frame, encoded as JPEG and marked as the attached front
        // cover.
        if (with_picture)
            command += " -f lavfi -i color=red:size=8x8:duration=1 -map 0 -map 1 -frames:v 1 -c:v mjpeg"
                       " -disposition:v attached_pic -metadata:s:v comment='Cover (front)'";
        command += " '" + path.string() + "'";
        // A failing ffmpeg is reported, but the path is still returned, so the test goes on to its
        // cover checks.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    fs::path m_directory;
};

TEST_F(CoverArtTest, ThePictureASongCarriesIsCachedOnce)
{
    auto const cache = m_directory / "covers";
    for (auto const* name : { "pictured.mp3", "pictured.flac" }) {
        auto const cover = cached_cover_art(song(name, true), cache);
        ASSERT_TRUE(cover) << name;
        std::ifstream in(*cover, std::ios::binary);
        std::string const bytes { std::istreambuf_iterator<char>(in), {} };
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "a JPEG picture for " << name;
        EXPECT_EQ(cover->extension(), ".jpg");
        EXPECT_EQ(cached_cover_art(m_directory / name, cache), cover) << "the same picture, the same file";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1)
        << "the same picture in two songs is one file";
}

TEST_F(CoverArtTest, SongsWithoutAPictureAndFilesThatAreNoSongsHaveNone)
{
    auto const cache = m_directory / "covers";
    EXPECT_FALSE(cached_cover_art(song("plain.mp3", false), cache));
    std::ofstream(m_directory / "text.mp3") << "not a song at all";
    EXPECT_FALSE(cached_cover_art(m_directory / "text.mp3", cache));
    EXPECT_FALSE(cached_cover_art(m_directory / "missing.mp3", cache));
    EXPECT_FALSE(fs::exists(cache));
}

} // namespace
} // namespace velmora::mpris
