/*
 * Tests sniff_file, which identifies a file's container from its bytes, and parse_mpeg_header,
 * which reads one four-byte MPEG audio frame header. The tests also cover title_from_metadata,
 * which pulls a song title from a stream's metadata text. sniff_file fails only when the file
 * cannot be opened or is empty; content it cannot identify still succeeds, with
 * Container::Unknown. Several tests write altered files into a scratch directory to check damaged
 * and mislabeled input.
 */
#include "engine/content_type.h"
#include "engine/stream_titles.h"
#include "tests/engine/test_material.h"

#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

// Views the string's characters as bytes without copying, for the span-taking parsers.
std::span<std::byte const> bytes_of(std::string const& text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

TEST(ContentType, JudgesTheBytesNotTheName)
{
    struct Case {
        char const* material;
        Container expected;
        int layer;
    };
    // mpeg_layer is nonzero only for MPEG. The .oga file is sniffed as Flac and opus.ogg as Opus,
    // so an Ogg file is classified by the codec it carries and only speex.ogg stays plain Ogg.
    Case const cases[] = {
        { "sweep.mp3", Container::Mpeg, 3 },
        { "sweep.mp2", Container::Mpeg, 2 },
        { "layer1.mp1", Container::Mpeg, 1 },
        { "sweep.ogg", Container::Ogg, 0 },
        { "sweep.wav", Container::Wave, 0 },
        { "sweep.aif", Container::Aiff, 0 },
        { "sweep.wma", Container::Asf, 0 },
        { "sweep.flac", Container::Flac, 0 },
        { "sweep-ogg.oga", Container::Flac, 0 },
        { "sweep.opus", Container::Opus, 0 },
        { "opus.ogg", Container::Opus, 0 },
        { "speex.ogg", Container::Ogg, 0 },
        { "sweep.m4a", Container::Mp4, 0 },
        { "sweep.aac", Container::Adts, 0 },
    };
    for (auto const& c : cases) {
        auto content = sniff_file(test::material(c.material));
        ASSERT_TRUE(content) << c.material;
        EXPECT_EQ(content->container, c.expected) << c.material;
        EXPECT_EQ(content->mpeg_layer, c.layer) << c.material;
    }
}

TEST(ContentType, RefusesWhatIsNoAudio)
{
    auto directory = test::scratch_directory();
    std::string garbage;
    // A fixed formula gives the same 5000 bytes on every run, each below 251.
    for (int i = 0; i < 5000; ++i)
        garbage.push_back(static_cast<char>((i * 7919 + 13) % 251));
    test::write_file(directory / "garbage.mp3", garbage);
    test::write_file(directory / "empty.mp3", "");
    // One frame header with nothing after it is no MPEG stream.
    test::write_file(directory / "lonely.mp3", std::string("\xFF\xFB\x90\x00", 4) + std::string(100, 'x'));
    // A tag and nothing else.
    test::write_file(
        directory / "tag-only.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, '\0'));

    // Unrecognized content is a successful sniff that reports Unknown, unlike the empty and
    // missing files below, which are errors.
    EXPECT_EQ(sniff_file(directory / "garbage.mp3")->container, Container::Unknown);
    EXPECT_EQ(sniff_file(directory / "lonely.mp3")->container, Container::Unknown);
    EXPECT_EQ(sniff_file(directory / "tag-only.mp3")->container, Container::Unknown);
    EXPECT_EQ(sniff_file(directory / "empty.mp3").error(), EngineError::EmptyFile);
    EXPECT_EQ(sniff_file(directory / "missing.mp3").error(), EngineError::FileOpen);
    // A directory cannot be read as a file, so it fails like a missing one.
    EXPECT_EQ(sniff_file(directory).error(), EngineError::FileOpen);
}

TEST(ContentType, FindsMpegAfterATagAndALittleJunk)
{
    auto mp3 = test::read_file(test::material("sweep.mp3"));
    std::string tag("ID3\x03\x00\x00\x00\x00\x01\x00", 10); // a 128-byte tag body
    auto directory = test::scratch_directory();
    // The MPEG stream starts only after the tag header, its 128-byte body and 4 bytes of junk, so
    // the sniffer must skip the tag and then search for frames.
    test::write_file(directory / "tagged.mp3", tag + std::string(128, '\0') + "junk" + mp3);
    auto content = sniff_file(directory / "tagged.mp3");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->container, Container::Mpeg);
}

TEST(ContentType, MpegFrameLengths)
{
    struct Case {
        std::string header;
        int layer;
        int rate;
        std::size_t bytes;
    };
    // For MPEG-1 layer 3 a frame is 144·bitrate/rate bytes plus padding: 144·128000/44100 is about
    // 417.96, giving 417, or 418 padded. Layer 2 at 192 kbps and 48 kHz gives exactly 576. Layer 1
    // counts 4-byte slots, 12·128000/44100 rounded down to 34, times 4 gives 136. MPEG-2 layer 3
    // uses 72, and 72·80000/22050 rounds down to 261. Invalid headers give layer, rate and length
    // of zero.
    Case const cases[] = {
        { std::string("\xFF\xFB\x90\x00", 4), 3, 44100, 417 }, // MPEG-1 layer 3, 128 kbps
        { std::string("\xFF\xFB\x92\x00", 4), 3, 44100, 418 }, // the same, padded
        { std::string("\xFF\xFD\xA4\x00", 4), 2, 48000, 576 }, // MPEG-1 layer 2, 192 kbps
        { std::string("\xFF\xFF\x40\x00", 4), 1, 44100, 136 }, // MPEG-1 layer 1, 128 kbps
        { std::string("\xFF\xF3\x90\x00", 4), 3, 22050, 261 }, // MPEG-2 layer 3, 80 kbps
        { std::string("\xFF\xFB\xF0\x00", 4), 0, 0, 0 }, // bad bitrate index
        { std::string("\xFF\xFB\x9C\x00", 4), 0, 0, 0 }, // reserved sample rate
        { std::string("\xFF\xE9\x90\x00", 4), 0, 0, 0 }, // reserved version
    };
    for (auto const& c : cases) {
        auto header = parse_mpeg_header(std::span<std::byte const, 4>(bytes_of(c.header).data(), 4));
        EXPECT_EQ(header.layer, c.layer);
        EXPECT_EQ(header.sample_rate, c.rate);
        EXPECT_EQ(header.frame_bytes, c.bytes);
    }
}

TEST(StreamTitles, FromMetadataTexts)
{
    struct Case {
        char const* metadata;
        char const* title; // null: no title
    };
    // A title ends only at a quote followed by ';', so lone quotes and semicolons inside stay part
    // of it. Without that ending the rest of the text is taken, an empty quoted title is still a
    // title, and text with no StreamTitle gives none unless it has the "Caption : " form.
    Case const cases[] = {
        { "StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song" },
        { "StreamTitle='Rock; Roll';", "Rock; Roll" },
        { "StreamTitle='Rock 'n' Roll';", "Rock 'n' Roll" },
        { "StreamUrl='x';StreamTitle='Later';", "Later" },
        { "StreamTitle='Unclosed", "Unclosed" },
        { "StreamTitle='';", "" },
        { "Caption : News at six", "News at six" },
        { "StreamUrl='only';", nullptr },
        { "", nullptr },
    };
    for (auto const& c : cases) {
        auto title = title_from_metadata(c.metadata);
        if (c.title == nullptr) {
            EXPECT_FALSE(title) << c.metadata;
        } else {
            ASSERT_TRUE(title) << c.metadata;
            EXPECT_EQ(*title, c.title);
        }
    }
}

} // namespace
} // namespace velmora::engine
