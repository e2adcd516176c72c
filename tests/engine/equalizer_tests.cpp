/*
 * Checks the equalizer and gain-stage arithmetic directly on sample buffers, without loading the
 * engine. Helpers build interleaved stereo sines and measure peaks and decibel ratios, and each
 * test compares a measured level with the gain it asked for. The equalizer tests cover band
 * centres, a single peaking biquad run by hand, bit-exact pass-through when every gain is flat,
 * band and preamp gains adding in decibels, and gain changes that glide rather than jump. The last
 * test covers stereo_gain's volume and pan mapping and GainStage's ramp to a new target.
 */
#include "engine/equalizer.h"
#include "engine/gain_stage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace velmora::engine {
namespace {

std::vector<float> stereo_sine(double frequency, double seconds, double amplitude = 0.25, int rate = 44100)
{
    // The buffer holds seconds * rate frames of two samples each; both channels carry the same
    // value.
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate) * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        auto value = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return samples;
}

// from and to index interleaved samples, not frames.
double peak(std::vector<float> const& samples, std::size_t from, std::size_t to)
{
    double largest = 0;
    for (std::size_t i = from; i < to; ++i)
        largest = std::max(largest, static_cast<double>(std::abs(samples[i])));
    return largest;
}

double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

TEST(Equalizer, BandCentres)
{
    // The centres are spaced geometrically from 80 to 15000 Hz, each about 1.789 times the
    // previous: 80 * 1.789 = 143.1.
    double const expected[] = { 80.0, 143.1, 256.0, 457.9, 819.1, 1465.1, 2620.7, 4687.9, 8385.6, 15000.0 };
    for (std::size_t band = 0; band < equalizer_band_count; ++band)
        EXPECT_NEAR(equalizer_band_centre(band), expected[band], 0.05) << band;
}

// A peaking filter raises a sine at its centre by its gain: +12 dB at 1 kHz is +12 dB.
TEST(Equalizer, PeakingFilterGainAtItsCentre)
{
    for (double gain : { 12.0, -12.0, 6.0 }) {
        auto c = design_peaking(44100, 1000, equalizer_bandwidth_octaves, gain);
        double s1 = 0, s2 = 0, largest = 0;
        for (int n = 0; n < 44100; ++n) {
            double x = std::sin(2 * std::numbers::pi * 1000 * n / 44100.0);
            // A transposed direct-form II biquad with two state values, run sample by sample on a
            // unit sine.
            double y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            // Only the second half-second is measured, once the filter's start-up transient has
            // died away; with unit input, the peak in decibels is the gain.
            if (n > 22050)
                largest = std::max(largest, std::abs(y));
        }
        EXPECT_NEAR(decibels(largest), gain, 0.5);
    }
}

TEST(Equalizer, FlatIsBitTransparent)
{
    std::vector<float> samples(44100 * 2);
    unsigned seed = 12345;
    for (auto& sample : samples) {
        // A linear congruential generator; seed >> 8 leaves 24 bits, and dividing by 2^24 maps
        // them into [-0.5, 0.5).
        seed = seed * 1103515245 + 12345;
        sample = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) - 0.5f;
    }
    auto processed = samples;
    Equalizer equalizer(44100, 2);
    equalizer.set_gains({});
    equalizer.process(processed.data(), processed.size() / 2);
    // Exact equality, not a tolerance, so any filtering arithmetic applied at 0 dB would fail this
    // test.
    EXPECT_EQ(processed, samples);
}

TEST(Equalizer, BandAndPreampGains)
{
    struct Case {
        std::size_t band;
        float band_db;
        float preamp_db;
        double expected_db;
    };
    // The last case shows band and preamp gains adding in decibels: 6 + 6 = 12.
    Case const cases[] = { { 4, 12, 0, 12 }, { 4, -12, 0, -12 }, { 4, 0, -12, -12 }, { 4, 6, 6, 12 } };
    for (auto const& c : cases) {
        auto samples = stereo_sine(equalizer_band_centre(c.band), 1.0);
        // Index 44100 of the interleaved buffer is frame 22050, so only the settled half-second is
        // measured.
        auto original = peak(samples, 44100, samples.size());
        Equalizer equalizer(44100, 2);
        EqualizerGains gains;
        gains.band_db[c.band] = c.band_db;
        gains.preamp_db = c.preamp_db;
        equalizer.set_gains(gains);
        equalizer.process(samples.data(), samples.size() / 2);
        EXPECT_NEAR(decibels(peak(samples, 44100, samples.size()) / original), c.expected_db, 0.5)
            << c.band_db << " " << c.preamp_db;
    }
}

// Moving a slider during playback glides: the level rises over milliseconds, never in one step.
TEST(Equalizer, GainChangesGlide)
{
    auto samples = stereo_sine(equalizer_band_centre(4), 0.5);
    Equalizer equalizer(44100, 2);
    equalizer.set_gains({});
    // 8820 frames at 44100 Hz are 0.2 s.
    std::size_t const change = 8820; // at 0.1 s
    equalizer.process(samples.data(), change);
    EqualizerGains loud;
    loud.band_db[4] = 12;
    equalizer.set_gains(loud);
    equalizer.process(samples.data() + change * 2, samples.size() / 2 - change);

    // Levels over 1 ms windows (44 frames; a period of 819 Hz is 54 frames, so 2 ms windows).
    std::vector<double> levels;
    // Each window spans 88 frames, about 2 ms, longer than one 54-frame period, so every window
    // catches a full peak.
    for (std::size_t frame = change; frame + 88 <= samples.size() / 2; frame += 88)
        levels.push_back(peak(samples, frame * 2, (frame + 88) * 2));
    // +12 dB would be about 3.98 times 0.25; a factor of 1.8, about +5 dB, allows only part of the
    // glide in the first window.
    EXPECT_LT(levels[0], 0.25 * 1.8); // no jump to +12 dB in the first 2 ms
    EXPECT_NEAR(decibels(levels.back() / 0.25), 12, 0.5);
    // The first 30 windows, about 60 ms, must not fall by more than 2% between neighbours.
    for (std::size_t i = 1; i < 30; ++i)
        EXPECT_GE(levels[i], levels[i - 1] * 0.98) << i; // rising steadily
}

TEST(GainStage, VolumeAndPan)
{
    struct Case {
        int volume;
        int pan;
        float left;
        float right;
    };
    // Volume scales by volume / 255 (51 gives 0.2) and 300 is held at 1; a pan of -100 silences
    // the right channel, and 50 halves the left.
    Case const cases[] = { { 255, 0, 1, 1 }, { 0, 0, 0, 0 }, { 51, 0, 0.2f, 0.2f }, { 255, -100, 1, 0 },
        { 255, 50, 0.5f, 1 }, { 300, 0, 1, 1 } };
    for (auto const& c : cases) {
        auto gain = stereo_gain(c.volume, 255, c.pan);
        EXPECT_FLOAT_EQ(gain.left, c.left);
        EXPECT_FLOAT_EQ(gain.right, c.right);
    }
    std::vector<float> samples(2000, 0.5f);
    GainStage stage;
    stage.set_target({ 0.5f, 0.0f });
    stage.process(samples.data(), 1000, 2);
    // Frame 999's left sample is 0.5 * 0.5.
    EXPECT_FLOAT_EQ(samples[1998], 0.25f); // the ramp ends on the target
    EXPECT_FLOAT_EQ(samples[1999], 0.0f);
    // samples[1] is the right channel of the first frame, still near the starting gain of 1
    // although its target is 0.
    EXPECT_GT(samples[1], 0.49f); // and starts from the old gain
}

} // namespace
} // namespace velmora::engine
