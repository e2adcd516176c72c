/*
 * Tests Channel, which plays a decoder's output through a sink chosen by SinkChoice. The Null sink
 * consumes samples in real time, so the timing tests check position, pause and seek against the
 * clock. The Capture sink writes everything played to a WAV file, which is then compared with a
 * direct decode to check volume, pan and equalizer. Positions and lengths are counted in sample
 * frames, 44100 per second for this material.
 */
#include "engine/channel.h"
#include "engine/file_decoders.h"
#include "tests/engine/test_material.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <thread>

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;

// The Null sink is the default. Expectations, not assertions, check both steps, so the helper can
// still return a value.
std::unique_ptr<Channel> open_channel(char const* material, SinkChoice sink = { SinkChoice::Kind::Null, {} })
{
    auto decoder = open_file_decoder(test::material(material));
    EXPECT_TRUE(decoder);
    auto channel = Channel::create(std::move(*decoder), { 500, sink });
    EXPECT_TRUE(channel);
    return std::move(*channel);
}

// Polls every 10 ms and returns false if the channel has not stopped within the limit.
bool wait_until_stopped(Channel& channel, std::chrono::milliseconds limit)
{
    auto give_up = std::chrono::steady_clock::now() + limit;
    while (channel.activity() != Channel::Activity::Stopped) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::vector<float> read_float_wav(std::filesystem::path const& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return {};
    // The buffer holds all frames with the channels interleaved; frames times channels gives the
    // float count.
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

// The null sink plays in real time: the position follows the clock, pauses hold it, and the
// channel stops by itself once everything was heard.
TEST(Channel, PlaysInRealTimeOnTheNullSink)
{
    auto channel = open_channel("short.ogg");
    // A new channel is stopped at position 0 until play is called.
    EXPECT_EQ(channel->activity(), Channel::Activity::Stopped);
    EXPECT_EQ(channel->position(), 0);
    auto started = std::chrono::steady_clock::now();
    channel->play();
    std::this_thread::sleep_for(300ms);
    auto position = channel->position();
    // After 300 ms the position should be near 13230 frames; the bounds allow from 0.25 s up to
    // 0.7 s for startup and buffering.
    EXPECT_GE(position, 0.25 * 44100);
    EXPECT_LE(position, 0.7 * 44100);

    ASSERT_TRUE(channel->pause());
    // A second pause while already paused returns false.
    EXPECT_FALSE(channel->pause());
    // The device stops within a block of the pause; from then on the position holds.
    std::this_thread::sleep_for(100ms);
    auto held = channel->position();
    EXPECT_NEAR(held, position, 0.1 * 44100);
    std::this_thread::sleep_for(200ms);
    // Once the device has stopped, 200 ms more must not move the position at all.
    EXPECT_EQ(channel->position(), held);
    EXPECT_EQ(channel->activity(), Channel::Activity::Paused);

    channel->play();
    ASSERT_TRUE(wait_until_stopped(*channel, 3s));
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The 1.2 s song plus the 100 ms and 200 ms paused sleeps gives 1.5 s; the channel may finish
    // up to 50 ms early or 600 ms late.
    EXPECT_GE(elapsed, 1.2 + 0.3 - 0.05); // the song plus the pause, never sooner
    EXPECT_LE(elapsed, 1.2 + 0.3 + 0.6);
    // A channel that stops by itself stays at the end rather than returning to zero.
    EXPECT_EQ(channel->position(), *channel->length());
}

TEST(Channel, SeekMovesThePositionAtOnce)
{
    auto channel = open_channel("sweep.mp3");
    channel->play();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(channel->seek(2 * 44100));
    // The new position is reported right away, before any samples from there have been heard.
    EXPECT_EQ(channel->position(), 2 * 44100);
    std::this_thread::sleep_for(200ms);
    // 200 ms after seeking to 2 s the position should be about 2.2 s; the bounds run from 2.15 s
    // to 2.6 s.
    EXPECT_GE(channel->position(), 2.15 * 44100);
    EXPECT_LE(channel->position(), 2.6 * 44100);
    // 10 s lies past the end of this material, and a negative position is refused too; both report
    // EngineError::Position.
    EXPECT_EQ(channel->seek(10 * 44100).error(), EngineError::Position);
    EXPECT_EQ(channel->seek(-1).error(), EngineError::Position);
    // Seeking to the very end finishes the song.
    ASSERT_TRUE(channel->seek(*channel->length()));
    EXPECT_TRUE(wait_until_stopped(*channel, 1s));
}

// What leaves the channel with a flat equalizer at full volume is the decoder's output, bit for
// bit; volume, pan and a raised band act on the samples.
TEST(Channel, EffectsOnTheSamples)
{
    // configure runs before play so the settings apply from the first sample; reset ends the
    // channel before the capture file is read back.
    auto directory = test::scratch_directory();
    auto capture = [&](char const* material, char const* name, auto configure) {
        auto path = directory / name;
        auto channel = open_channel(material, { SinkChoice::Kind::Capture, path.string() });
        configure(*channel);
        channel->play();
        EXPECT_TRUE(wait_until_stopped(*channel, 5s));
        channel.reset();
        return read_float_wav(path);
    };
    auto decoded = [&](char const* material) {
        auto decoder = open_file_decoder(test::material(material));
        // Reads the whole file in one call; the buffer size of length times 2 assumes stereo
        // material.
        std::vector<float> samples(static_cast<std::size_t>(*(*decoder)->length() * 2));
        EXPECT_EQ((*decoder)->read(samples), samples.size() / 2);
        return samples;
    };

    auto flat = capture("band4-sine.wav", "flat.wav", [](Channel& channel) {
        channel.set_gain(stereo_gain(255, 255, 0));
        channel.set_equalizer(EqualizerGains {});
    });
    // Full gain with no pan and a flat equalizer must leave every float exactly equal to the
    // decoder's.
    EXPECT_EQ(flat, decoded("band4-sine.wav"));

    auto quiet_left
        = capture("band4-sine.wav", "pan.wav", [](Channel& channel) { channel.set_gain(stereo_gain(128, 255, 100)); });
    auto original = decoded("band4-sine.wav");
    // The two measurements start one sample apart with a step of 2, so they fall on alternate
    // interleaved samples: one must be silent, the other scaled by 128/255, about 0.502.
    EXPECT_NEAR(test::rms(quiet_left, 20000, 2) / test::rms(original, 20000, 2), 0.0, 0.001);
    EXPECT_NEAR(test::rms(quiet_left, 20001, 2) / test::rms(original, 20001, 2), 128.0 / 255.0, 0.01);

    auto raised = capture("band4-sine.wav", "raised.wav", [](Channel& channel) {
        EqualizerGains gains;
        gains.band_db[4] = 12;
        channel.set_equalizer(gains);
    });
    // Converting the RMS ratio to decibels, 20·log10, a 12 dB boost on band 4 must measure within
    // 0.5 dB of 12 when the material is a sine in that band.
    EXPECT_NEAR(20 * std::log10(test::rms(raised, 20000) / test::rms(original, 20000)), 12.0, 0.5);
}

} // namespace
} // namespace velmora::engine
