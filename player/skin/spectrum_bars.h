#pragma once
// The arithmetic of the bar spectrum, apart from any drawing: which of the engine's 1,024
// frequency bins each bar sums, and how high a bar of a given energy stands.
//
// Bars are spaced logarithmically: bar i (of n) ends at bin trunc(2 ^ (10 i / (n - 1))), at
// most 1023 and always at least one bin after the previous bar's end, so bar 0 is bin 0 alone
// and the last bar ends at bin 1023. A bar's height is trunc(sqrt(s / log10(k + 10)) x H x
// 1.7) - 4 for k bins summing to s, within 0 .. H: silence stands at 0, a loud bar at H.

#include <array>
#include <cstddef>
#include <span>

namespace velmora::skin {

inline constexpr std::size_t spectrum_value_count = 1024;
using SpectrumValues = std::span<float const, spectrum_value_count>;

// The bars a frame works out at most. A bar past the 1,024th always starts beyond the last
// bin (every bar takes at least one), so it sums nothing and stands at 0.
inline constexpr int spectrum_bars_worked_out = static_cast<int>(spectrum_value_count);

class SpectrumBars {
public:
    // A spectrum of `bars` bars; fewer than two bars have no spacing and stand at 0.
    void setup(int bars);

    int count() const { return m_count; }
    // The bin after bar i's last one (bar i sums bins end(i - 1) .. end(i) - 1, bar 0 from 0).
    // Past the 1,024th bar, or for a spectrum without spacing, 0.
    int end(int bar) const;
    int begin(int bar) const { return bar <= 0 ? 0 : end(bar - 1); }

    // Every bar's height for these values in an area `height` pixels high, into heights (its
    // size bounds how many bars are worked out). A value that is not a finite number of at
    // least 0 counts as 0.
    void heights(SpectrumValues values, int height, std::span<int> heights) const;

private:
    int m_count { 0 };
    int m_worked_out { 0 }; // bars with an end of their own
    std::array<int, spectrum_bars_worked_out> m_ends {};
};

// The height of a bar of `bins` bins whose values sum to `sum`, in an area `height` high.
int spectrum_bar_height(double sum, int bins, int height);

} // namespace velmora::skin
