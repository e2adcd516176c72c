// Lyrics written into every kind of audio file through TQSGenDll.so and read back through
// QXD.so: the same text comes back, other players find theirs, and the audio is untouched.

#include "modules/lyrictag/lyric_tag.h"
#include "player/lyrics/binary_lyrics.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"
#include "tests/modules/lyrictag/lyric_modules.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::lyrictag {
namespace {

using testing::KindSample;
using Role = LyricField::Role;

// Holds a line with no stamp and a final stamp with no text, and both must come back byte for
// byte. The Korean text exercises multibyte UTF-8.
std::string const line_timed = "[00:00:20]첫 줄\r\nno tag\r\n[00:00:50]second line\r\n[00:00:80]";
// Each word has a start and an end stamp in [mm:ss:mmm], and the space is an entry with zero
// stamps.
std::string const word_timed = "TQS_SYNC 1.0.0.0\r\nTitle=Tone Song\r\nSinger=가수\r\n"
                               "[00:00:200][00:00:400]Hel[00:00:400][00:00:600]lo[00:00:000][00:00:000] "
                               "[00:00:650][00:00:900]world\r\n"
                               "[00:01:000][00:01:500]안녕\r\n";

// Runs once for each sample in kind_samples. SetUp makes a fresh song of that kind and records the
// MD5 of its decoded audio, so tests check that the sound, not the raw bytes, survives rewritten
// tags.
class RoundTrip : public ::testing::TestWithParam<KindSample> {
protected:
    void SetUp() override
    {
        m_file = m_scratch / (std::string("song.") + GetParam().extension);
        testing::make_audio(GetParam(), m_file);
        m_audio = testing::decoded_audio_md5(m_file);
    }

    // Lists every lyric field LyricTag finds in the file, which shows what the modules left for
    // other players.
    std::vector<LyricField> fields() const { return (*LyricTag::open(m_file, GetParam().kind, false))->fields(); }
    std::string bytes() const { return test::read_bytes(m_file); }

    test::ScratchDirectory m_scratch;
    testing::LyricModules m_modules;
    std::filesystem::path m_file;
    std::string m_audio;
};

TEST_P(RoundTrip, LineTimedLyricsComeBackTheSame)
{
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsNone);
    EXPECT_FALSE(m_modules.text(m_file));
    ASSERT_EQ(m_modules.mark_line_timed(m_file, line_timed), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsLineTimed);
    EXPECT_EQ(m_modules.text(m_file), line_timed);
    EXPECT_EQ(testing::decoded_audio_md5(m_file), m_audio);
}

TEST_P(RoundTrip, WordTimedLyricsComeBackTheSame)
{
    ASSERT_EQ(m_modules.mark_word_timed(m_file, word_timed), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsWordTimed);
    EXPECT_EQ(m_modules.text(m_file), word_timed);
    EXPECT_EQ(testing::decoded_audio_md5(m_file), m_audio);
}

TEST_P(RoundTrip, OtherPlayersFindTheirForms)
{
    ASSERT_EQ(m_modules.mark_word_timed(m_file, word_timed), 1);
    auto found = fields();
    auto line_lrc = std::ranges::find_if(found, [](auto const& f) { return f.role == Role::Lrc && !f.word_level; });
    ASSERT_NE(line_lrc, found.end());
    // The line-level LRC flattens word_timed: each line takes its first word's start, 0.200 s
    // becomes [00:00.20], and the words join as "Hello world".
    EXPECT_EQ(line_lrc->text, "[00:00.20]Hello world\n[00:01.00]안녕");
    auto const kind = GetParam().kind;
    // Only these three kinds are expected to carry a SYLT frame.
    bool id3 = kind == AudioKind::Mpeg || kind == AudioKind::Wav || kind == AudioKind::Aiff;
    auto words = std::ranges::count_if(found, [](auto const& f) { return f.word_level; });
    // WMA and MP4 have no word-timed form of their own; our text keeps the words.
    EXPECT_EQ(words, kind == AudioKind::Asf || kind == AudioKind::Mp4 ? 0 : 1);
    if (id3) {
        auto sylt = std::ranges::find(found, Role::Sylt, &LyricField::role);
        ASSERT_NE(sylt, found.end());
        // In SYLT each word keeps its start but ends where the next word starts: lo ends at 0.650
        // instead of 0.600 and world at 1.000. The last word, 안녕, becomes zero length at 1.000.
        // Title and Singer are not carried.
        EXPECT_EQ(sylt->text,
            "TQS_SYNC 1.0.0.0\r\nTitle=\r\nSinger=\r\n"
            "[00:00:200][00:00:400]Hel[00:00:400][00:00:650]lo[00:00:000][00:00:000] "
            "[00:00:650][00:01:000]world\r\n[00:01:000][00:01:000]안녕\r\n");
    }
}

TEST_P(RoundTrip, MarkingReplacesTheTimedLyrics)
{
    ASSERT_EQ(m_modules.mark_word_timed(m_file, word_timed), 1);
    // Line-timed marking after word-timed marking leaves no word-level field behind.
    ASSERT_EQ(m_modules.mark_line_timed(m_file, line_timed), 1);
    EXPECT_EQ(m_modules.text(m_file), line_timed);
    auto found = fields();
    EXPECT_EQ(found.size(), 2u); // ours and its LRC
    EXPECT_EQ(std::ranges::count_if(found, [](auto const& f) { return f.word_level; }), 0);
    EXPECT_EQ(testing::decoded_audio_md5(m_file), m_audio);
}

TEST_P(RoundTrip, DeletingTakesOneFormAtATime)
{
    ASSERT_EQ(m_modules.mark_word_timed(m_file, word_timed), 1);
    // TQSDeleteLyricsAnsi takes only line-timed lyrics and DeleteLyricsTQS20 only word-timed ones.
    // Each reports 1 even when it leaves the other form in place.
    EXPECT_EQ(m_modules.erase("TQSDeleteLyricsAnsi", m_file), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsWordTimed); // its line-level LRC belongs to it
    EXPECT_EQ(m_modules.erase("DeleteLyricsTQS20", m_file), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsNone);
    EXPECT_TRUE(fields().empty());

    ASSERT_EQ(m_modules.mark_line_timed(m_file, line_timed), 1);
    EXPECT_EQ(m_modules.erase("DeleteLyricsTQS20", m_file), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsLineTimed);
    EXPECT_EQ(m_modules.erase("TQSDeleteLyricsAnsi", m_file), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsNone);
    EXPECT_EQ(testing::decoded_audio_md5(m_file), m_audio);

    // Nothing to delete: a success that leaves the file as it is.
    struct stat before {
    }, after {};
    ::stat(m_file.c_str(), &before);
    EXPECT_EQ(m_modules.erase("TQSDeleteLyricsAnsi", m_file), 1);
    ::stat(m_file.c_str(), &after);
    // An unchanged inode shows the file was not replaced by a rewritten copy when nothing was
    // there to delete.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_P(RoundTrip, BinaryTrailerSurvivesAndMovesWithTheAudio)
{
    auto layout = lyrics::testing::sample_trailer();
    layout.audio = bytes();
    test::write_bytes(m_file, lyrics::testing::build_trailer_file(layout));
    // This MD5 is taken with the trailer in place and is the reference while the trailer stays.
    std::string audio_with_trailer = testing::decoded_audio_md5(m_file);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsBinary);
    EXPECT_EQ(m_modules.text(m_file), lyrics::testing::sample_trailer_text);

    ASSERT_EQ(m_modules.mark_word_timed(m_file, word_timed), 1);
    EXPECT_EQ(m_modules.text(m_file), word_timed); // the tag is newer than the trailer
    // The trailer is still readable after marking, and again after line-timed lyrics are deleted.
    EXPECT_EQ(lyrics::read_binary_lyrics_text(m_file), lyrics::testing::sample_trailer_text);
    EXPECT_EQ(testing::decoded_audio_md5(m_file), audio_with_trailer);
    ASSERT_EQ(m_modules.erase("TQSDeleteLyricsAnsi", m_file), 1);
    EXPECT_EQ(lyrics::read_binary_lyrics_text(m_file), lyrics::testing::sample_trailer_text);

    // Word-timed lyrics go from the tag and the trailer alike; the audio stays.
    ASSERT_EQ(m_modules.erase("DeleteLyricsTQS20", m_file), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsNone);
    // Empty text means no trailer is left, and the decoded audio matches the song as it was before
    // the trailer.
    EXPECT_EQ(lyrics::read_binary_lyrics_text(m_file), "");
    EXPECT_EQ(testing::decoded_audio_md5(m_file), m_audio);
}

TEST_P(RoundTrip, DeletingTrailerLyricsLeavesTheFileAsItWasBeforeThem)
{
    std::string const audio = bytes();
    auto layout = lyrics::testing::sample_trailer();
    layout.audio = audio;
    std::string const with_trailer = lyrics::testing::build_trailer_file(layout);
    test::write_bytes(m_file, with_trailer);

    EXPECT_EQ(m_modules.erase("TQSDeleteLyricsAnsi", m_file), 1); // no line-timed lyrics: untouched
    EXPECT_TRUE(bytes() == with_trailer);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsBinary);
    ASSERT_EQ(m_modules.erase("DeleteLyricsTQS20", m_file), 1);
    EXPECT_EQ(m_modules.mode(m_file), TQSLyricsNone);
    // Deleting the trailer restores the exact bytes from before it.
    EXPECT_TRUE(bytes() == audio);
    EXPECT_EQ(m_modules.erase("DeleteLyricsTQS20", m_file), 1); // nothing left to delete
    EXPECT_TRUE(bytes() == audio);

    if (::geteuid() != 0) { // the superuser writes anyway
        test::write_bytes(m_file, with_trailer);
        std::filesystem::permissions(m_file, std::filesystem::perms::owner_read);
        // On a read-only file the delete reports 0 and the trailer stays. Write permission is
        // restored before the comparison.
        EXPECT_EQ(m_modules.erase("DeleteLyricsTQS20", m_file), 0);
        std::filesystem::permissions(m_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_TRUE(bytes() == with_trailer);
    }
}

TEST_P(RoundTrip, FailedWritesLeaveTheFileAlone)
{
    std::string original = bytes();
    // The refused texts are: empty text, text with no stamp, a stamp with no text, the first 40
    // bytes of word_timed (which end before any stamp), and 2 MiB with no stamp.
    std::string const refused[]
        = { "", "no tags at all", "[00:00:20]", word_timed.substr(0, 40), std::string(2 << 20, 'x') };
    for (auto const& text : refused) {
        EXPECT_EQ(m_modules.mark_line_timed(m_file, text), 0);
        EXPECT_EQ(m_modules.mark_word_timed(m_file, text), 0);
    }
    // Each form is refused by the other form's export.
    EXPECT_EQ(m_modules.mark_word_timed(m_file, line_timed), 0);
    EXPECT_EQ(m_modules.mark_line_timed(m_file, word_timed), 0);

    std::filesystem::permissions(m_file, std::filesystem::perms::owner_read);
    // access() is checked after chmod, so the branch runs only when the write is really denied.
    if (::access(m_file.c_str(), W_OK) != 0) { // the superuser writes anyway
        EXPECT_EQ(m_modules.mark_line_timed(m_file, line_timed), 0);
        EXPECT_EQ(m_modules.erase("TQSDeleteLyricsAnsi", m_file), 1); // nothing to delete
    }
    std::filesystem::permissions(m_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(bytes() == original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_scratch.path()), {}), 1); // no copy left behind

    // A path that does not exist gives 0.
    EXPECT_EQ(m_modules.mark_line_timed((m_scratch / "gone.mp3").string(), line_timed), 0);
}

// Each instance is named by its sample's extension, so a failure names the kind of file.
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip, ::testing::ValuesIn(testing::kind_samples),
    [](auto const& info) { return std::string(info.param.extension); });

} // namespace
} // namespace velmora::lyrictag
