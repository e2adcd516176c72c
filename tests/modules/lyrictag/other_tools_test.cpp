// Lyrics other programs put into files: LRC in USLT, LYRICS and WM/Lyrics (several tags on a
// line, offsets, 1-3 digit fractions), SYLT frames (MPEG-frame stamps, unsorted entries),
// enhanced LRC, sidecar .lrc files; and lyrics edited by another program after ours.

#include "common/codepage.h"
#include "modules/lyrictag/lyric_storage.h"
#include "modules/lyrictag/tag_text.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/lyrictag/audio_fixtures.h"

#include <gtest/gtest.h>
#include <taglib/asffile.h>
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

class OtherTools : public ::testing::Test {
protected:
    // Makes a fresh song of the first sample with a matching kind. It is always named
    // song.<extension>, so a song.lrc written beside it is its sidecar. A kind with no sample
    // gives an empty path.
    std::filesystem::path audio(AudioKind kind)
    {
        for (auto const& sample : testing::kind_samples) {
            if (sample.kind == kind) {
                auto file = m_scratch / (std::string("song.") + sample.extension);
                testing::make_audio(sample, file);
                return file;
            }
        }
        return {};
    }

    // Adds one UTF-16 USLT frame and saves ID3v2 only, as version 2.4, stripping nothing.
    // Description and language default to empty and "eng".
    void add_uslt(std::filesystem::path const& file, std::string const& text, char const* description = "",
        char const* language = "eng")
    {
        TagLib::MPEG::File mp3(file.c_str());
        auto* frame = new UnsynchronizedLyricsFrame(TagLib::String::UTF16);
        frame->setLanguage(language);
        frame->setDescription(description);
        frame->setText(TagLib::String(text, TagLib::String::UTF8));
        mp3.ID3v2Tag(true)->addFrame(frame);
        mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
    }

    // Calls read_lyrics directly, not through the modules, so tests see FoundLyrics kind and text.
    std::optional<FoundLyrics> read(std::filesystem::path const& file) { return read_lyrics(file); }

    test::ScratchDirectory m_scratch;
};

TEST_F(OtherTools, LrcInUsltWithSeveralTagsAndAnOffset)
{
    auto file = audio(AudioKind::Mpeg);
    // Offset +100 moves each stamp 100 ms earlier: 00:01.5 gives [00:01:40], 00:00.123 gives 0.023
    // s, written [00:00:02], and the colon form 00:00:80 gives [00:00:70]. Lines come out sorted
    // by time and the [ar:] line is dropped, even under description LYRICS and language XXX.
    add_uslt(file, "[ar:Someone]\n[offset:+100]\n[00:01.5][00:00.123]chorus\n[00:00:80]verse", "LYRICS", "XXX");
    auto found = read(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, TQSLyricsLineTimed);
    EXPECT_EQ(found->text, "[00:00:02]chorus\r\n[00:00:70]verse\r\n[00:01:40]chorus");
}

TEST_F(OtherTools, PlainLyricsAreNotTimedLyrics)
{
    auto file = audio(AudioKind::Mpeg);
    // Text with no time stamp at all reads as no lyrics, not as untimed lyrics.
    add_uslt(file, "just the words\nof a song");
    EXPECT_FALSE(read(file));
}

TEST_F(OtherTools, SyltWithMpegFrameStampsInAnyOrder)
{
    auto file = audio(AudioKind::Mpeg);
    {
        TagLib::MPEG::File mp3(file.c_str());
        auto* frame = new SynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setTimestampFormat(SynchronizedLyricsFrame::AbsoluteMpegFrames);
        frame->setType(SynchronizedLyricsFrame::Lyrics);
        SynchronizedLyricsFrame::SynchedTextList list;
        // Entries go in out of time order and come back sorted. The newline before "second" is not
        // kept in the text.
        list.append({ 100, "\nsecond" });
        // Frame 10 is 10 × 576 / 22,050 ≈ 261 ms, hence [00:00:26].
        list.append({ 10, "first" });
        frame->setSynchedText(list);
        mp3.ID3v2Tag(true)->addFrame(frame);
        mp3.save();
    }
    auto found = read(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, TQSLyricsLineTimed);
    // 22,050 Hz MPEG-2 layer III: 576 samples a frame, so frame 100 is 2,612 ms.
    EXPECT_EQ(found->text, "[00:00:26]first\r\n[00:02:61]second");
}

TEST_F(OtherTools, EnhancedLrcBecomesWordTimed)
{
    auto file = audio(AudioKind::Ogg);
    {
        TagLib::Ogg::Vorbis::File ogg(file.c_str());
        // The word-stamped SYNCEDLYRICS is chosen over the plain LYRICS field beside it, so the
        // result is word-timed.
        ogg.tag()->addField(
            "SYNCEDLYRICS", TagLib::String("[00:01.00]<00:01.00>Hi <00:01.50>there<00:02.00>", TagLib::String::UTF8));
        ogg.tag()->addField("LYRICS", "[00:01.00]Hi there");
        ogg.save();
    }
    auto found = read(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, TQSLyricsWordTimed);
    // Each word runs from its stamp to the next one: Hi 1.000 to 1.500, there 1.500 to 2.000. The
    // space between them is an entry of its own with zero stamps, and Title and Singer are empty.
    EXPECT_EQ(found->text,
        "TQS_SYNC 1.0.0.0\r\nTitle=\r\nSinger=\r\n"
        "[00:01:000][00:01:500]Hi[00:00:000][00:00:000] [00:01:500][00:02:000]there\r\n");
}

TEST_F(OtherTools, WmLyricsInWma)
{
    auto file = audio(AudioKind::Asf);
    {
        TagLib::ASF::File wma(file.c_str());
        // The [mm:ss.xx] stamp comes back in the [mm:ss:cc] form.
        wma.tag()->setAttribute("WM/Lyrics", TagLib::ASF::Attribute(TagLib::String("[00:03.00]wma line")));
        wma.save();
    }
    auto found = read(file);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "[00:03:00]wma line");
}

TEST_F(OtherTools, LyricsEditedElsewhereWinOverOurs)
{
    auto file = audio(AudioKind::Mpeg);
    ASSERT_TRUE(write_lyrics(file, "[00:01:00]ours", TimedForm::LineTimed));
    {
        TagLib::MPEG::File mp3(file.c_str());
        // Every USLT frame with an empty description is rewritten as another program would. Frames
        // with a description are left as they are.
        for (auto* frame : mp3.ID3v2Tag()->frameList("USLT")) {
            auto* lyrics = static_cast<UnsynchronizedLyricsFrame*>(frame);
            if (lyrics->description().isEmpty())
                lyrics->setText("[00:02.00]theirs");
        }
        mp3.save();
    }
    // The edited text is what the read returns, not the text written first.
    EXPECT_EQ(read(file)->text, "[00:02:00]theirs");
}

TEST_F(OtherTools, SidecarFilesInEveryEncoding)
{
    // A WAV file with neither a tag nor a sidecar reads as nothing. The same song.lrc is then
    // rewritten in turn as UTF-8 with a BOM, UTF-16LE with a BOM, the legacy code page, and an
    // oversized file.
    auto file = audio(AudioKind::Wav);
    EXPECT_FALSE(read(file));
    auto sidecar = m_scratch / "song.lrc";
    // The [ti:x] line carries no time and is dropped, and the CRLF endings are not kept.
    test::write_bytes(sidecar, "\xEF\xBB\xBF[ti:x]\r\n[00:04.00]노래\r\n");
    EXPECT_EQ(read(file)->text, "[00:04:00]노래");
    // 18 bytes: the FF FE mark, then "[00:01]a" in UTF-16LE. The length is given because the text
    // holds NUL bytes. A stamp without a fraction comes back as [00:01:00].
    test::write_bytes(sidecar,
        std::string("\xFF\xFE[\0"
                    "0\0"
                    "0\0:\0"
                    "0\0"
                    "1\0]\0"
                    "a\0",
            18));
    EXPECT_EQ(read(file)->text, "[00:01:00]a");
    test::write_bytes(sidecar, "[00:05.00]\xB3\xEB\xB7\xA1"); // "노래" in the legacy code page
    EXPECT_EQ(read(file)->text, "[00:05:00]노래");
    // 3 MiB of brackets reads as no lyrics rather than as an error.
    test::write_bytes(sidecar, std::string(3 << 20, '['));
    EXPECT_FALSE(read(file));

    // Lyrics in the file come first.
    ASSERT_TRUE(write_lyrics(file, "[00:01:00]inside", TimedForm::LineTimed));
    EXPECT_EQ(read(file)->text, "[00:01:00]inside");
}

TEST_F(OtherTools, FilesThatAreNotWhatTheirNameSays)
{
    auto file = m_scratch / "noise.mp3";
    std::string noise;
    // 5,000 bytes cycling through the residues 0 to 250. The .mp3 name alone must not make them
    // readable or writable, and the refused write leaves every byte.
    for (int i = 0; i < 5000; ++i)
        noise += static_cast<char>(i * 7919 % 251);
    test::write_bytes(file, noise);
    EXPECT_FALSE(read(file));
    EXPECT_FALSE(write_lyrics(file, "[00:01:00]x", TimedForm::LineTimed));
    EXPECT_TRUE(test::read_bytes(file) == noise);
    // Zero-byte files named as four other kinds are neither read nor written.
    for (char const* name : { "empty.ogg", "empty.wma", "empty.aiff", "empty.wav" }) {
        test::write_bytes(m_scratch / name, "");
        EXPECT_FALSE(read(m_scratch / name)) << name;
        EXPECT_FALSE(write_lyrics(m_scratch / name, "[00:01:00]x", TimedForm::LineTimed)) << name;
    }
    // A directory is refused as a target too.
    EXPECT_FALSE(write_lyrics(m_scratch.path(), "[00:01:00]x", TimedForm::LineTimed));
}

} // namespace
} // namespace velmora::lyrictag
