#include "engine/spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace velmora::engine {
namespace {

std::array<float, spectrum_window> sine(double cycles_per_window, double amplitude)
{
    std::array<float, spectrum_window> samples {};
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * cycles_per_window * static_cast<double>(i) / spectrum_window));
    return samples;
}

TEST(Spectrum, FullScaleSineReadsOne)
{
    auto made = SpectrumAnalyzer::create();
    ASSERT_TRUE(made);
    auto& analyzer = *made;
    std::array<float, spectrum_bins> bins {};
    analyzer.magnitudes(sine(46, 1.0), bins);
    auto peak = std::max_element(bins.begin(), bins.end());
    EXPECT_EQ(peak - bins.begin(), 46);
    EXPECT_NEAR(*peak, 1.0, 0.01);
    EXPECT_LT(bins[100], 0.001);

    // Halfway between bins the Hann window loses 1.4 dB.
    analyzer.magnitudes(sine(46.5, 1.0), bins);
    EXPECT_NEAR(*std::max_element(bins.begin(), bins.end()), 0.85, 0.02);

    analyzer.magnitudes(sine(10, 0.5), bins);
    EXPECT_NEAR(bins[10], 0.5, 0.01);
}

TEST(Spectrum, TapGivesWhatIsHeardNow)
{
    SpectrumTap tap;
    std::array<float, spectrum_window> recent {};
    tap.recent(0, recent);
    EXPECT_TRUE(std::all_of(recent.begin(), recent.end(), [](float value) { return value == 0; }));

    // 3000 stereo frames counting up; the mono mix of frame i is i.
    std::vector<float> frames(6000);
    for (std::size_t i = 0; i < 3000; ++i) {
        frames[2 * i] = static_cast<float>(i) - 1;
        frames[2 * i + 1] = static_cast<float>(i) + 1;
    }
    tap.push(frames.data(), 3000, 2);
    tap.recent(0, recent);
    EXPECT_EQ(recent.back(), 2999);
    EXPECT_EQ(recent.front(), 2999 - 2047);
    // 1000 frames are still in the device's buffer: the window ends before them.
    tap.recent(1000, recent);
    EXPECT_EQ(recent.back(), 1999);
    EXPECT_EQ(recent[0], 0); // frame -48 was never played
    EXPECT_EQ(recent[48], 0);
    EXPECT_EQ(recent[49], 1);
}

} // namespace
} // namespace velmora::engine
