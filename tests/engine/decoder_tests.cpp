/*
 * Tests the decoders against FFmpeg and against damaged input. open_any sends .wma files to the
 * back-end decoder and everything else to open_file_decoder, and decode_all drains a decoder block
 * by block. The kinds table gives each material's expected codec, channel count and source bit
 * depth. The tests cover length and sample agreement with FFmpeg, sample-accurate seeking, files
 * cut short, renamed or given false sizes, and CD track shortcut files.
 */
#include "engine/backend.h"
#include "engine/cd_track.h"
#include "engine/file_decoders.h"
#include "tests/engine/test_material.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

std::expected<std::unique_ptr<Decoder>, EngineError> open_any(std::filesystem::path const& path)
{
    if (path.extension() == ".wma")
        return open_backend_decoder({ .location = path.string() });
    return open_file_decoder(path);
}

std::vector<float> decode_all(Decoder& decoder)
{
    std::vector<float> samples;
    // One block is 4096 frames of every channel.
    std::vector<float> block(4096 * static_cast<std::size_t>(decoder.format().channels));
    while (true) {
        auto frames = decoder.read(block);
        EXPECT_TRUE(frames);
        // Stops at the first read of zero frames or at an error; an error also fails the
        // expectation above.
        if (!frames || *frames == 0)
            break;
        samples.insert(samples.end(), block.begin(),
            block.begin() + static_cast<std::ptrdiff_t>(*frames * decoder.format().channels));
    }
    return samples;
}

struct KindCase {
    char const* material;
    Codec codec;
    int channels;
    // Bit depth of the source samples; 0 for the lossy codecs, which have none.
    int source_bits;
};

KindCase const kinds[] = {
    { "sweep.mp3", Codec::MpegLayer3, 2, 0 },
    { "sweep-vbr.mp3", Codec::MpegLayer3, 2, 0 },
    { "sweep.mp2", Codec::MpegLayer2, 2, 0 },
    { "sweep.ogg", Codec::Vorbis, 2, 0 },
    { "sweep.wav", Codec::Pcm, 2, 16 },
    { "sweep-8bit.wav", Codec::Pcm, 2, 8 },
    { "sweep.aif", Codec::Pcm, 2, 16 },
    { "sweep.wma", Codec::WindowsMedia, 2, 0 },
    { "mono.mp3", Codec::MpegLayer3, 1, 0 },
    { "sweep.flac", Codec::Flac, 2, 16 },
    { "sweep-24bit.flac", Codec::Flac, 2, 24 },
    { "sweep-ogg.oga", Codec::Flac, 2, 16 },
    { "sweep.opus", Codec::Opus, 2, 0 },
    { "sweep.m4a", Codec::Aac, 2, 0 },
    { "sweep.aac", Codec::Aac, 2, 0 },
};

// Every kind decodes to what FFmpeg decodes, from the same first sample, to FFmpeg's length.
TEST(Decoders, MatchFfmpegInLengthAndSamples)
{
    for (auto const& kind : kinds) {
        SCOPED_TRACE(kind.material);
        auto path = test::material(kind.material);
        auto decoder = open_any(path);
        ASSERT_TRUE(decoder) << describe(decoder.error());
        auto format = (*decoder)->format();
        EXPECT_EQ((*decoder)->codec(), kind.codec);
        EXPECT_EQ(format.channels, kind.channels);
        EXPECT_EQ(format.source_bits, kind.source_bits);
        ASSERT_TRUE((*decoder)->length());
        auto length = *(*decoder)->length();
        auto ours = decode_all(**decoder);
        auto reference = test::ffmpeg_decode(path, format.channels);
        auto frames = [&](std::vector<float> const& samples) {
            return static_cast<std::int64_t>(samples.size()) / format.channels;
        };
        // The same number of samples as FFmpeg decodes; the announced length agrees to the
        // sample for our own decoders and to the container's word for the back end's.
        EXPECT_NEAR(frames(ours), frames(reference), format.sample_rate / 1000);
        // Raw AAC states no length: FFmpeg estimates it from the bitrate.
        int const slack = kind.codec == Codec::WindowsMedia ? format.sample_rate / 20
            : kind.codec == Codec::Aac                      ? format.sample_rate / 10
                                                            : 0;
        // At 44.1 kHz the announced length may differ from the decoded one by 2205 frames (50 ms)
        // for WMA and 4410 (100 ms) for AAC; for every other codec it must match exactly.
        EXPECT_NEAR(length, frames(ours), slack);
        // Compares at most the first 2 s of interleaved samples, limited by the shorter decode.
        auto compared = std::min(
            { ours.size(), reference.size(), static_cast<std::size_t>(format.sample_rate * 2 * format.channels) });
        ASSERT_GT(compared, 1000U);
        EXPECT_GT(test::correlation(ours.data(), reference.data(), compared), 0.999);
    }
}

TEST(Decoders, Layer1FixtureDecodes)
{
    auto decoder = open_file_decoder(test::material("layer1.mp1"));
    ASSERT_TRUE(decoder) << describe(decoder.error());
    EXPECT_EQ((*decoder)->codec(), Codec::MpegLayer1);
    // 115 layer 1 frames of 384 samples each give 44160 frames, and twice as many floats in
    // stereo.
    EXPECT_EQ((*decoder)->length(), 115 * 384);
    auto samples = decode_all(**decoder);
    EXPECT_EQ(samples.size(), 115U * 384 * 2);
    EXPECT_GT(test::rms(samples), 0.001);
}

// A seek lands on the very sample asked for: the decoded block matches the same stretch of a
// decode from the start, sample for sample in phase.
TEST(Decoders, SeekIsSampleAccurate)
{
    for (auto const* name : { "sweep-vbr.mp3", "sweep.ogg", "sweep.wav", "sweep.mp2", "sweep.wma", "sweep.flac",
             "sweep-ogg.oga", "sweep.opus", "sweep.m4a" }) {
        SCOPED_TRACE(name);
        auto path = test::material(name);
        auto whole = open_any(path);
        ASSERT_TRUE(whole);
        auto everything = decode_all(**whole);
        auto decoder = open_any(path);
        ASSERT_TRUE(decoder);
        std::int64_t const rate = (*decoder)->format().sample_rate;
        std::int64_t const target = rate * 3 / 2; // 1.5 s
        ASSERT_TRUE((*decoder)->seek(target));
        // A tenth of a second of stereo frames; every file in this list is stereo, so target·2
        // indexes the same frame in the full decode.
        std::vector<float> block(static_cast<std::size_t>(rate / 10 * 2));
        auto frames = (*decoder)->read(block);
        ASSERT_TRUE(frames);
        // A seek well inside the file must still fill the whole block.
        ASSERT_EQ(*frames, static_cast<std::size_t>(rate / 10));
        EXPECT_GT(test::correlation(block.data(), everything.data() + target * 2, block.size()), 0.995);
        // One millisecond off would not correlate like that.
        EXPECT_LT(test::correlation(block.data(), everything.data() + (target + rate / 1000) * 2, block.size()), 0.9);
    }
}

TEST(Decoders, DamagedFilesGiveCodesOrWhatTheyHold)
{
    auto directory = test::scratch_directory();
    auto mp3 = test::read_file(test::material("sweep.mp3"));
    auto wav = test::read_file(test::material("sweep.wav"));
    auto ogg = test::read_file(test::material("sweep.ogg"));
    auto long_ogg = test::read_file(test::material("long.ogg"));
    test::write_file(directory / "cut.mp3", mp3.substr(0, 6000));
    test::write_file(directory / "cut-header.wav", wav.substr(0, 30));
    test::write_file(directory / "cut.ogg", long_ogg.substr(0, long_ogg.size() / 2));
    test::write_file(directory / "ogg-named.mp3", ogg);
    // A WAV whose header claims 4 GB of data.
    auto huge = wav;
    auto data = huge.find("data");
    ASSERT_NE(data, std::string::npos);
    huge.replace(4, 4, std::string("\xF0\xFF\xFF\xFF", 4));
    huge.replace(data + 4, 4, std::string("\xC8\xFF\xFF\xFF", 4));
    test::write_file(directory / "huge.wav", huge);

    auto cut = open_file_decoder(directory / "cut.mp3");
    ASSERT_TRUE(cut);
    auto cut_samples = decode_all(**cut);
    EXPECT_GT(cut_samples.size(), 0U);
    // 6000 bytes of MP3 decode to something, but to less than one second of stereo.
    EXPECT_LT(cut_samples.size(), 44100U * 2);

    // A 30-byte WAV does not hold its full header and is refused outright.
    EXPECT_FALSE(open_file_decoder(directory / "cut-header.wav"));

    auto half = open_file_decoder(directory / "cut.ogg");
    ASSERT_TRUE(half);
    EXPECT_GT(decode_all(**half).size(), 0U);

    auto renamed = open_file_decoder(directory / "ogg-named.mp3");
    ASSERT_TRUE(renamed);
    // The .mp3 name is ignored; the bytes make it Vorbis.
    EXPECT_EQ((*renamed)->codec(), Codec::Vorbis);

    // The newer formats are judged by their bytes too, and a cut file plays what it holds.
    auto flac = test::read_file(test::material("sweep.flac"));
    test::write_file(directory / "flac-named.ogg", flac);
    test::write_file(directory / "opus-named.mp3", test::read_file(test::material("sweep.opus")));
    test::write_file(directory / "m4a-named.flac", test::read_file(test::material("sweep.m4a")));
    test::write_file(directory / "cut.flac", flac.substr(0, flac.size() / 2));
    // Only 20 bytes of FLAC, too few for any frame, which is expected to fail as DamagedData.
    test::write_file(directory / "cut-header.flac", flac.substr(0, 20));
    struct Renamed {
        char const* name;
        Codec codec;
    };
    for (auto const& file : { Renamed { "flac-named.ogg", Codec::Flac }, Renamed { "opus-named.mp3", Codec::Opus },
             Renamed { "m4a-named.flac", Codec::Aac }, Renamed { "cut.flac", Codec::Flac } }) {
        auto decoder = open_file_decoder(directory / file.name);
        ASSERT_TRUE(decoder) << file.name << ": " << describe(decoder.error());
        EXPECT_EQ((*decoder)->codec(), file.codec) << file.name;
        EXPECT_GT(decode_all(**decoder).size(), 0U) << file.name;
    }
    auto no_frames = open_file_decoder(directory / "cut-header.flac");
    ASSERT_FALSE(no_frames);
    EXPECT_EQ(no_frames.error(), EngineError::DamagedData);

    auto claimed = open_file_decoder(directory / "huge.wav");
    ASSERT_TRUE(claimed);
    // The decoder stops at the end of the file rather than at the claimed size: every byte after
    // the "data" tag and its 4-byte size is 16-bit sample data, so the float count is that byte
    // count halved.
    EXPECT_EQ(decode_all(**claimed).size(), (wav.size() - data - 8) / 2);
}

TEST(CdTracks, ShortcutFilesAndTheMissingDrive)
{
    auto directory = test::scratch_directory();
    std::string shortcut("RIFF\x24\x00\x00\x00"
                         "CDDAfmt \x18\x00\x00\x00\x01\x00\x05\x00",
        24);
    shortcut += std::string(20, '\0');
    test::write_file(directory / "Track05.cda", shortcut);
    // Zeroing the two bytes at offsets 22 and 23 is enough for the file to be refused as a track
    // shortcut.
    test::write_file(
        directory / "Track00.cda", shortcut.substr(0, 22) + std::string("\x00\x00", 2) + shortcut.substr(24));
    test::write_file(directory / "text.cda", "not a shortcut at all, just some words");

    // A good shortcut reads as its track number; text and damaged shortcuts report NotCdTrackFile,
    // and a missing file FileOpen.
    EXPECT_EQ(read_cd_track_file(directory / "Track05.cda"), 5);
    EXPECT_EQ(read_cd_track_file(directory / "Track00.cda").error(), EngineError::NotCdTrackFile);
    EXPECT_EQ(read_cd_track_file(directory / "text.cda").error(), EngineError::NotCdTrackFile);
    EXPECT_EQ(read_cd_track_file(directory / "none.cda").error(), EngineError::FileOpen);
    // The build machines have no CD drive; one with a drive but no disc reports NoCdTrack.
    auto opened = open_cd_decoder(directory / "Track05.cda");
    ASSERT_FALSE(opened);
    // Either error is accepted, since the outcome depends on the machine's drive.
    EXPECT_TRUE(opened.error() == EngineError::NoCdDrive || opened.error() == EngineError::NoCdTrack);
}

} // namespace
} // namespace velmora::engine
