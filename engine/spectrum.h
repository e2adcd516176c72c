#pragma once
// The spectrum tap. The output thread keeps a mono history of what it played; the analyser
// takes the 2048 samples that are being heard now, applies a Hann window and returns 1024
// magnitudes, bin k covering k * rate / 2048 Hz. Scale: value = 2 |X(k)| / sum(window), so a
// full-scale sine centred on a bin reads 1.0 there (0.85 when it falls halfway between bins).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace velmora::engine {

inline constexpr std::size_t spectrum_window = 2048;
inline constexpr std::size_t spectrum_bins = 1024;

class SpectrumTap {
public:
    // Appends the mono mix of interleaved frames (output thread).
    void push(float const* interleaved, std::size_t frames, int channels);
    // The spectrum_window samples that end delay_frames before the newest one; zeros where
    // nothing was played yet.
    void recent(std::int64_t delay_frames, std::span<float, spectrum_window> out) const;
    void clear();

private:
    // Enough for the window behind the deepest device buffer (about 0.7 s at 44.1 kHz).
    static constexpr std::size_t history_frames = 1 << 15;
    mutable std::mutex m_mutex;
    std::vector<float> m_history = std::vector<float>(history_frames);
    std::uint64_t m_written { 0 };
};

struct FftwApi;

// The FFT runs on FFTW, which is loaded by the first analyser made.
class SpectrumAnalyzer {
public:
    // Null when FFTW cannot be loaded.
    static std::unique_ptr<SpectrumAnalyzer> create();
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(SpectrumAnalyzer const&) = delete;
    SpectrumAnalyzer& operator=(SpectrumAnalyzer const&) = delete;

    void magnitudes(std::span<float const, spectrum_window> samples, std::span<float, spectrum_bins> out);

private:
    explicit SpectrumAnalyzer(FftwApi const&);

    struct Plan;
    FftwApi const& m_fftw;
    Plan* m_plan;
    std::vector<float> m_window;
};

} // namespace velmora::engine
