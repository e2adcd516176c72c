#include "player/skin/spectrum_bars.h"

#include <algorithm>
#include <cmath>

namespace velmora::skin {
namespace {

constexpr int last_bin = static_cast<int>(spectrum_value_count) - 1;

double counted(float value)
{
    return std::isfinite(value) && value > 0.0f ? static_cast<double>(value) : 0.0;
}

} // namespace

void SpectrumBars::setup(int bars)
{
    m_count = bars;
    m_worked_out = bars < 2 ? 0 : std::min(bars, spectrum_bars_worked_out);
    int running = 0;
    for (int bar = 0; bar < m_worked_out; ++bar) {
        int end = static_cast<int>(std::trunc(std::pow(2.0, 10.0 * bar / (bars - 1))));
        if (end >= static_cast<int>(spectrum_value_count))
            end = last_bin;
        if (end <= running)
            end = running + 1;
        m_ends[static_cast<std::size_t>(bar)] = end;
        running = end;
    }
}

int SpectrumBars::end(int bar) const
{
    return bar >= 0 && bar < m_worked_out ? m_ends[static_cast<std::size_t>(bar)] : 0;
}

void SpectrumBars::heights(SpectrumValues values, int height, std::span<int> heights) const
{
    std::ranges::fill(heights, 0);
    int const bars = std::min(m_worked_out, static_cast<int>(heights.size()));
    int first = 0;
    for (int bar = 0; bar < bars; ++bar) {
        int const end = m_ends[static_cast<std::size_t>(bar)];
        // Bars late in a spectrum of more than 1,024 bars start past the last bin: they sum
        // nothing.
        double sum = 0.0;
        for (int bin = first; bin < std::min(end, static_cast<int>(spectrum_value_count)); ++bin)
            sum += counted(values[static_cast<std::size_t>(bin)]);
        heights[static_cast<std::size_t>(bar)] = spectrum_bar_height(sum, end - first, height);
        first = end;
    }
}

int spectrum_bar_height(double sum, int bins, int height)
{
    if (height <= 0 || bins <= 0 || !(sum > 0.0))
        return 0;
    // Worked out in floating point and limited before it becomes an int: a huge sum stands at
    // the top, never beyond it.
    double const bar = std::trunc(std::sqrt(sum / std::log10(bins + 10.0)) * height * 1.7) - 4.0;
    return static_cast<int>(std::clamp(bar, 0.0, static_cast<double>(height)));
}

} // namespace velmora::skin
