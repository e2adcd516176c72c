/*
 * Keeps a ring of the mono mix the output thread pushes and turns a 2048-sample slice of it into
 * bin magnitudes with an FFTW real-to-complex plan. SpectrumTap guards its ring with its own
 * mutex, so push, recent and clear may be called from different threads. Each SpectrumAnalyzer
 * owns its FFTW buffers and plan. Creating and destroying analysers goes through one process-wide
 * lock, and the last analyser destroyed releases FFTW's planner memory.
 */
#include "engine/spectrum.h"

#include "engine/fftw_api.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace velmora::engine {

void SpectrumTap::push(float const* interleaved, std::size_t frames, int channels)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // A mono frame passes through, and the two samples of a stereo frame are averaged.
        float mono = channels == 1 ? interleaved[frame] : 0.5f * (interleaved[2 * frame] + interleaved[2 * frame + 1]);
        // The write index wraps at history_frames, overwriting the oldest sample.
        m_history[(m_written + frame) % history_frames] = mono;
    }
    m_written += frames;
}

void SpectrumTap::recent(std::int64_t delay_frames, std::span<float, spectrum_window> out) const
{
    std::lock_guard lock(m_mutex);
    auto written = static_cast<std::int64_t>(m_written);
    auto oldest = written - static_cast<std::int64_t>(history_frames);
    // The delay is clamped so that the window always fits in the history: at most 32768 - 2048 =
    // 30720 frames back.
    auto end = written - std::clamp<std::int64_t>(delay_frames, 0, history_frames - spectrum_window);
    for (std::size_t i = 0; i < spectrum_window; ++i) {
        auto position = end - static_cast<std::int64_t>(spectrum_window) + static_cast<std::int64_t>(i);
        // Positions not yet written, or already overwritten, read as zero. For example, after 1000
        // frames with no delay, the first 1048 outputs are zero.
        bool kept = position >= 0 && position >= oldest;
        out[i] = kept ? m_history[static_cast<std::size_t>(position) % history_frames] : 0.0f;
    }
}

void SpectrumTap::clear()
{
    std::lock_guard lock(m_mutex);
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    m_written = 0;
}

struct SpectrumAnalyzer::Plan {
    float* input { nullptr };
    fftwf_complex* output { nullptr };
    fftwf_plan plan { nullptr };
};

namespace {
// FFTW's planner is not thread-safe; execution of a finished plan is.
std::mutex& planner_mutex()
{
    static std::mutex mutex;
    return mutex;
}

// Analysers alive; when the last one goes, FFTW's planner memory goes too, so nothing is left
// behind when the engine is released and unloaded.
int live_analyzers = 0;
} // namespace

std::unique_ptr<SpectrumAnalyzer> SpectrumAnalyzer::create()
{
    auto const* fftw = fftw_api();
    if (fftw == nullptr)
        return nullptr;
    return std::unique_ptr<SpectrumAnalyzer>(new SpectrumAnalyzer(*fftw));
}

SpectrumAnalyzer::SpectrumAnalyzer(FftwApi const& fftw)
    : m_fftw(fftw)
    , m_plan(new Plan)
    , m_window(spectrum_window)
{
    std::lock_guard lock(planner_mutex());
    // The counter changes under the planner lock that the destructor also takes, so cleanup never
    // runs while another analyser is planning.
    ++live_analyzers;
    m_plan->input = m_fftw.fftwf_alloc_real(spectrum_window);
    // A real transform of 2048 samples yields 2048 / 2 + 1 = 1025 complex bins, of which
    // magnitudes reads the first 1024.
    m_plan->output = m_fftw.fftwf_alloc_complex(spectrum_window / 2 + 1);
    m_plan->plan
        = m_fftw.fftwf_plan_dft_r2c_1d(static_cast<int>(spectrum_window), m_plan->input, m_plan->output, FFTW_ESTIMATE);
    // Periodic Hann window, scaled so that a full-scale sine on a bin centre reads 1.0.
    for (std::size_t i = 0; i < spectrum_window; ++i)
        m_window[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / spectrum_window));
    // The periodic Hann window of 2048 points sums to 1024, so each weight ends up multiplied by 2
    // / 1024.
    double sum = std::accumulate(m_window.begin(), m_window.end(), 0.0);
    for (auto& weight : m_window)
        weight = static_cast<float>(weight * 2.0 / sum);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    std::lock_guard lock(planner_mutex());
    m_fftw.fftwf_destroy_plan(m_plan->plan);
    m_fftw.fftwf_free(m_plan->input);
    m_fftw.fftwf_free(m_plan->output);
    delete m_plan;
    // Only the last analyser alive calls fftwf_cleanup.
    if (--live_analyzers == 0)
        m_fftw.fftwf_cleanup();
}

void SpectrumAnalyzer::magnitudes(std::span<float const, spectrum_window> samples, std::span<float, spectrum_bins> out)
{
    for (std::size_t i = 0; i < spectrum_window; ++i)
        m_plan->input[i] = samples[i] * m_window[i];
    m_fftw.fftwf_execute(m_plan->plan);
    for (std::size_t k = 0; k < spectrum_bins; ++k)
        out[k] = std::hypot(m_plan->output[k][0], m_plan->output[k][1]);
}

} // namespace velmora::engine
