// Writes that fail on their way to the disk: each write of a lyric save made to fail in turn
// through the writer's seam, and for real on a full filesystem. A failure is reported and
// leaves the song as it was; a save that reports success left a whole song.

#include "modules/lyrictag/file_access.h"
#include "modules/lyrictag/lyric_storage.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace velmora::lyrictag {
namespace {

using testing::KindSample;

std::string const word_timed = "TQS_SYNC 1.0.0.0\r\nTitle=Tone\r\nSinger=Singer\r\n"
                               "[00:00:200][00:00:400]Hel[00:00:400][00:00:600]lo\r\n";

// A tmpfs of its own, mounted for the test and taken away afterwards (the superuser's).
class SmallFilesystem {
public:
    SmallFilesystem(std::filesystem::path where, std::size_t bytes)
        : m_path(std::move(where))
    {
        std::filesystem::create_directories(m_path);
        std::string const options = "size=" + std::to_string(bytes);
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!m_mounted)
            m_error = std::strerror(errno);
    }
    ~SmallFilesystem()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallFilesystem(SmallFilesystem const&) = delete;
    SmallFilesystem& operator=(SmallFilesystem const&) = delete;

    bool mounted() const { return m_mounted; }
    std::string const& error() const { return m_error; }
    std::filesystem::path const& path() const { return m_path; }
    std::uint64_t free_bytes() const
    {
        struct statvfs status { };
        ::statvfs(m_path.c_str(), &status);
        return std::uint64_t { status.f_bavail } * status.f_frsize;
    }

private:
    std::filesystem::path m_path;
    bool m_mounted { false };
    std::string m_error;
};

class WriteFailures : public ::testing::TestWithParam<KindSample> {
protected:
    void SetUp() override
    {
        // A song with a trailer, so that its tail is written too.
        m_file = m_scratch / (std::string("song.") + GetParam().extension);
        testing::make_audio(GetParam(), m_file);
        auto layout = lyrics::testing::sample_trailer();
        layout.audio = test::read_bytes(m_file);
        test::write_bytes(m_file, lyrics::testing::build_trailer_file(layout));
        m_audio = testing::decoded_audio_md5(m_file);
    }
    void TearDown() override { take_injected_write_fault(); }

    std::string bytes() const { return test::read_bytes(m_file); }
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_scratch.path()), {}));
    }

    // Runs the change with its nth write failing, for n = 1, 2, ... until the change makes
    // fewer writes; checks each outcome. The number of writes the change makes.
    template<typename Change, typename Check> int fail_each_write(WriteFault fault, Change change, Check check)
    {
        for (int nth = 1;; ++nth) {
            std::string const original = bytes();
            inject_write_fault(nth, fault);
            auto const changed = change();
            if (!take_injected_write_fault()) {
                EXPECT_TRUE(changed) << changed.error();
                return nth - 1;
            }
            check(changed, original, nth);
            test::write_bytes(m_file, original);
        }
    }

    test::ScratchDirectory m_scratch;
    std::filesystem::path m_file;
    std::string m_audio;
};

TEST_P(WriteFailures, AFailedWriteLeavesTheSong)
{
    auto check = [&](auto const& changed, std::string const& original, int nth) {
        EXPECT_FALSE(changed) << "write " << nth << " failed unseen";
        EXPECT_TRUE(bytes() == original) << "write " << nth;
        EXPECT_EQ(entries(), 1u) << "write " << nth; // no copy left behind
    };
    auto mark = [&] { return write_lyrics(m_file, word_timed, TimedForm::WordTimed); };
    // The copy, the tag and the tail at least.
    EXPECT_GE(fail_each_write(WriteFault::Reported, mark, check), 3);
    ASSERT_TRUE(mark());
    auto erase = [&] { return delete_lyrics(m_file, TimedForm::WordTimed); };
    EXPECT_GE(fail_each_write(WriteFault::Reported, erase, check), 2);
}

// A write lost without a word (as TagLib's own file stream loses them) is caught by the checks
// of the copy: its audio, its size, and its lyrics read back.
TEST_P(WriteFailures, ALostWriteIsCaughtBeforeTheSongIsReplaced)
{
    auto check = [&](auto const& changed, std::string const& original, int nth) {
        if (!changed) {
            EXPECT_TRUE(bytes() == original) << "write " << nth;
            return;
        }
        // The lost write changed nothing that was not there already: the song is whole.
        auto found = read_lyrics(m_file);
        EXPECT_TRUE(found && found->text == word_timed) << "write " << nth;
        EXPECT_EQ(testing::decoded_audio_md5(m_file), m_audio) << "write " << nth;
    };
    fail_each_write(
        WriteFault::Silent, [&] { return write_lyrics(m_file, word_timed, TimedForm::WordTimed); }, check);
    EXPECT_EQ(entries(), 1u);
}

// A filesystem with room for a copy of the song but not for its lyrics.
TEST_P(WriteFailures, AFullDiskLeavesTheSong)
{
    SmallFilesystem disk(m_scratch / "disk", 8 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.error()
                     << "); AFailedWriteLeavesTheSong covers the same writes";
    auto const song = disk.path() / m_file.filename();
    std::filesystem::copy_file(m_file, song);
    std::string const original = test::read_bytes(song);
    // About 600 KB of tag: the text twice in UTF-16 and its LRC.
    std::string const lyric = "[00:00:20]" + std::string(200'000, 'x') + "\r\n[00:00:50]end";
    std::uint64_t const room = (original.size() + 4095) / 4096 * 4096 + (64 << 10);
    ASSERT_GT(disk.free_bytes(), room);
    test::write_bytes(disk.path() / "filler", std::string(disk.free_bytes() - room, 'f'));

    auto written = write_lyrics(song, lyric, TimedForm::LineTimed);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find(std::strerror(ENOSPC)), std::string::npos) << written.error();
    EXPECT_TRUE(test::read_bytes(song) == original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.path()), {}), 2); // song and filler

    std::filesystem::remove(disk.path() / "filler");
    written = write_lyrics(song, lyric, TimedForm::LineTimed);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_lyrics(song)->text, lyric);
    EXPECT_EQ(testing::decoded_audio_md5(song), m_audio);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteFailures, ::testing::ValuesIn(testing::kind_samples),
    [](auto const& info) { return std::string(info.param.extension); });

} // namespace
} // namespace velmora::lyrictag
