// Songs built to mislead the lyric-tag modules: numbers that claim too much or too little, and
// lyrics larger than any real one. A write into them fails and leaves them as they were, or
// succeeds with every byte of the audio in place.

#include "player/lyrics/lyric_limits.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"
#include "tests/modules/lyrictag/lyric_modules.h"
#include "tests/player/lyrics/trailer_builder.h"

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace velmora::lyrictag {
namespace {

using TagLib::ID3v2::SynchronizedLyricsFrame;
using TagLib::ID3v2::UnsynchronizedLyricsFrame;

std::string const lyric = "[00:00:20]first line\r\n[00:00:50]second line";

// Where the ID3v2 tag at the front of an MP3 ends (its footer flag taken at its word).
std::size_t id3_end(std::string const& bytes)
{
    std::size_t size = 0;
    for (std::size_t i = 6; i < 10; ++i)
        size = size << 7 | static_cast<unsigned char>(bytes[i]);
    return 10 + size + (bytes[5] & 0x10 ? 10 : 0);
}

class HostileFiles : public ::testing::Test {
protected:
    std::filesystem::path audio(AudioKind kind, std::string const& name = "song")
    {
        for (auto const& sample : testing::kind_samples) {
            if (sample.kind == kind) {
                auto file = m_scratch / (name + "." + sample.extension);
                testing::make_audio(sample, file);
                return file;
            }
        }
        return {};
    }

    test::ScratchDirectory m_scratch;
    testing::LyricModules m_modules;
};

// TagLib replaces as much of the file as the ASF header claims: a header claiming more than
// its objects fill had the start of the audio overwritten.
TEST_F(HostileFiles, AsfHeaderClaimingMoreThanItsObjects)
{
    auto const file = audio(AudioKind::Asf);
    std::string const original = test::read_bytes(file);
    for (std::uint32_t more : { 50u, 4096u }) {
        std::string bytes = original;
        std::uint32_t claimed = 0;
        for (std::size_t i = 20; i-- > 16;)
            claimed = claimed << 8 | static_cast<unsigned char>(bytes[i]);
        lyrics::testing::put_int32(bytes, 16, claimed + more); // the low half of the 64-bit size
        test::write_bytes(file, bytes);
        EXPECT_EQ(m_modules.mark_line_timed(file, lyric), 0) << more;
        EXPECT_TRUE(test::read_bytes(file) == bytes) << more;
    }
    test::write_bytes(file, original);
    EXPECT_EQ(m_modules.mark_line_timed(file, lyric), 1);
}

// A header flag claiming a footer made TagLib replace ten bytes of the first audio frame.
TEST_F(HostileFiles, Id3HeaderClaimingAFooterItHasNot)
{
    auto const file = audio(AudioKind::Mpeg);
    std::string bytes = test::read_bytes(file);
    ASSERT_EQ(bytes.substr(0, 3), "ID3");
    ASSERT_EQ(bytes[3], 4); // FFmpeg writes ID3v2.4
    bytes[5] = static_cast<char>(bytes[5] | 0x10);
    std::string const audio_bytes = bytes.substr(id3_end(bytes) - 10);
    test::write_bytes(file, bytes);

    ASSERT_EQ(m_modules.mark_line_timed(file, lyric), 1);
    std::string const written = test::read_bytes(file);
    EXPECT_EQ(written[5] & 0x10, 0);
    EXPECT_TRUE(written.substr(id3_end(written)) == audio_bytes);
    EXPECT_EQ(m_modules.text(file), lyric);
}

// A trailer whose chunk offsets point into the audio, short of its closing 512 bytes: deleting
// word-timed lyrics cut the file where its line chunk claimed to start.
TEST_F(HostileFiles, TrailerWhoseChunksStopShortOfItsEnd)
{
    auto const file = audio(AudioKind::Mpeg);
    auto layout = lyrics::testing::sample_trailer();
    layout.audio = test::read_bytes(file);
    layout.audio.replace(1000, 8, "LTAGSTAG");
    layout.line_chunk = 1000;
    layout.timing_chunk = 1004;
    layout.timing_end = 1008;
    layout.line_count = 0;
    std::string const bytes = lyrics::testing::build_trailer_file(layout);
    test::write_bytes(file, bytes);

    EXPECT_EQ(m_modules.erase("DeleteLyricsTQS20", file), 0);
    EXPECT_TRUE(test::read_bytes(file) == bytes);

    // Marking keeps every byte after the tag: the false trailer is audio to it.
    ASSERT_EQ(m_modules.mark_line_timed(file, lyric), 1);
    std::string const written = test::read_bytes(file);
    EXPECT_TRUE(written.substr(id3_end(written)) == bytes.substr(id3_end(bytes)));
}

// Lyrics past the bounds of a sidecar file (1 MiB of text, lines and frame entries) are not
// read from tags either; a lyric within them still is.
TEST_F(HostileFiles, LyricsLargerThanAnyLyric)
{
    std::string line = "[00:01.00]la la la la la la la la la la\n";
    auto lrc_of = [&](std::size_t bytes) {
        std::string text;
        while (text.size() < bytes)
            text += line;
        return text;
    };
    int made = 0; // each file a name of its own
    auto with_uslt = [&](std::string const& text, TagLib::String::Type encoding) {
        auto file = audio(AudioKind::Mpeg, std::to_string(++made));
        TagLib::MPEG::File mp3(file.c_str());
        auto* frame = new UnsynchronizedLyricsFrame(encoding);
        frame->setText(TagLib::String(text, TagLib::String::UTF8));
        mp3.ID3v2Tag(true)->addFrame(frame);
        mp3.save();
        return file;
    };
    EXPECT_EQ(
        m_modules.mode(with_uslt(lrc_of(lyrics::max_lyric_text * 9 / 10), TagLib::String::UTF8)), TQSLyricsLineTimed);
    EXPECT_EQ(m_modules.mode(with_uslt(lrc_of(lyrics::max_lyric_text + 100), TagLib::String::UTF8)), TQSLyricsNone);
    EXPECT_EQ(m_modules.mode(with_uslt(lrc_of(3 * lyrics::max_lyric_text), TagLib::String::UTF16)), TQSLyricsNone);

    auto with_sylt = [&](std::size_t entries) {
        auto file = audio(AudioKind::Mpeg, std::to_string(++made));
        TagLib::MPEG::File mp3(file.c_str());
        auto* frame = new SynchronizedLyricsFrame(TagLib::String::Latin1);
        frame->setTimestampFormat(SynchronizedLyricsFrame::AbsoluteMilliseconds);
        frame->setType(SynchronizedLyricsFrame::Lyrics);
        SynchronizedLyricsFrame::SynchedTextList list;
        for (std::size_t i = 0; i < entries; ++i)
            list.append({ static_cast<unsigned>(i), i % 2 ? "w" : "\nw" });
        frame->setSynchedText(list);
        mp3.ID3v2Tag(true)->addFrame(frame);
        mp3.save();
        return file;
    };
    EXPECT_EQ(m_modules.mode(with_sylt(30'000)), TQSLyricsWordTimed);
    EXPECT_EQ(m_modules.mode(with_sylt(lyrics::max_lyric_lines + 1)), TQSLyricsNone);

    auto with_comment = [&](char const* field, std::string const& text) {
        auto file = audio(AudioKind::Ogg, std::to_string(++made));
        TagLib::Ogg::Vorbis::File ogg(file.c_str());
        ogg.tag()->addField(field, TagLib::String(text, TagLib::String::UTF8));
        ogg.save();
        return file;
    };
    EXPECT_EQ(m_modules.mode(with_comment("LYRICS", lrc_of(lyrics::max_lyric_text + 100))), TQSLyricsNone);
    // Enhanced LRC that grows past the bound as it becomes ours (11 bytes a word become 23).
    std::string words = "[00:01.00]";
    for (int word = 0; word < 1000; ++word)
        words += "<00:01.00>a";
    line = words + "\n";
    EXPECT_EQ(m_modules.mode(with_comment("SYNCEDLYRICS", lrc_of(300'000))), TQSLyricsWordTimed);
    EXPECT_EQ(m_modules.mode(with_comment("SYNCEDLYRICS", lrc_of(700'000))), TQSLyricsNone);
}

} // namespace
} // namespace velmora::lyrictag
