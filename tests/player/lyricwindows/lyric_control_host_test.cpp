// The desktop lyric's host with the real control (TQS20.so of build/dist, offscreen): fed from a
// shared song block when it changes, also from one a crashed writer left half-written, and its
// time query answered with the play time plus the sync nudge.

#include "platform/core/shared_memory.h"
#include "player/lyricwindows/lyric_control_host.h"
#include "player/publication/song_publication.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace velmora::lyricwindows {
namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "lyric-control-host-test";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    return app;
}

class LyricControlHostTest : public ::testing::Test {
protected:
    LyricControlHostTest()
    {
        application();
        setenv("VELMORA_PROGRAM_DIR", VELMORA_DIST_DIR, 1);
    }
    ~LyricControlHostTest() override { unsetenv("VELMORA_PROGRAM_DIR"); }

    std::string const block_name = "Velmora Host Test " + std::to_string(getpid());
    std::int32_t play_time { 12'000 };
    std::int32_t nudge { 400 };
    LyricControlHost host { { .block_name = block_name,
        .play_time = [this] { return std::optional(play_time); },
        .sync_offset = [this] { return nudge; } } };
};

TEST_F(LyricControlHostTest, FedWhenTheBlockChangesAndAskedForTheTimeWithTheNudge)
{
    publication::SongPublication writer;
    ASSERT_TRUE(writer.create(block_name));
    ASSERT_TRUE(host.open());
    host.place(platform::Rect::from_size(0, 300, 700, 80));
    host.show(true);
    EXPECT_NE(host.drawing(), 0) << "the control has its window";
    EXPECT_DOUBLE_EQ(*host.play_time_seconds(), 12.4);
    nudge = -200;
    EXPECT_DOUBLE_EQ(*host.play_time_seconds(), 11.8);

    // A word-timed lyric is published: the next watch feeds it, the one after has nothing new.
    std::string const lyric = "TQS_SYNC 1.0.0.0\r\nTitle=T\r\n[00:01:000][00:02:000]One\r\n"
                              "[00:10:000][00:13:000]Two\r\n[00:20:000][00:21:000]Three\r\n";
    auto& memory = writer.memory();
    memory.set_data(lyric);
    memory.set_lyric_kind(publication::WordTimedData);
    memory.set_artist("Singer");
    memory.set_title("Song");
    writer.flip_change_toggle(3);
    EXPECT_TRUE(host.feed_if_changed());
    EXPECT_FALSE(host.feed_if_changed());
    EXPECT_EQ(host.shown_line(), 1) << "at 11.8 s the second line";

    // Stopped: the lyric gives way to the song's name, and stays so until playback starts.
    host.show_stopped();
    EXPECT_LE(host.shown_line(), 0) << "the song's name at most after the stop";
    writer.flip_change_toggle(3);
    EXPECT_FALSE(host.feed_if_changed());
    host.playback_started();
    EXPECT_TRUE(host.feed_if_changed()) << "the lyric is fed again";
    EXPECT_EQ(host.shown_line(), 1);

    // A new title alone (a stream's) is a change too.
    memory.set_title("Another");
    EXPECT_TRUE(host.feed_if_changed());
}

TEST_F(LyricControlHostTest, ABlockLeftHalfWrittenFeedsNothingHarmful)
{
    auto raw = platform::SharedMemory::create(block_name, publication::shared_song_block_size);
    ASSERT_TRUE(raw);
    // Every byte 0xFF: lengths and kinds out of range, texts without their NUL.
    std::memset(raw->data(), 0xFF, raw->size());
    ASSERT_TRUE(host.open());
    host.place(platform::Rect::from_size(0, 300, 700, 80));
    host.show(true);
    EXPECT_TRUE(host.visible());
    EXPECT_LE(host.shown_line(), 0) << "the song's name at most";

    // A frame cut off in its middle, announced as line-timed.
    std::memset(raw->data(), 0, raw->size());
    auto* block = reinterpret_cast<publication::SharedSongBlock*>(raw->data());
    block->lyric_kind = publication::LineTimedFrame;
    block->data_length = 40;
    std::memcpy(block->data, "USLT\0\0\1\0\0\0\0\0\0\0)\0[TAVIO]", 23);
    block->change_toggle = 1;
    EXPECT_TRUE(host.feed_if_changed());
    EXPECT_LE(host.shown_line(), 0);
}

} // namespace
} // namespace velmora::lyricwindows
