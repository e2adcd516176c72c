/*
 * Runs the equalizer over interleaved samples in blocks of 32 frames. For each block, glide moves
 * every usable band's gain towards its target and redesigns its coefficients. process_preamp then
 * ramps the pre-amplifier, and band_is_idle drops resting bands after clearing their state.
 * process_bands runs the rest as one cascade, with left and right carried in the two lanes of one
 * vector. set_gains only changes targets, and later process calls glide towards them.
 */
#include "engine/equalizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::engine {
namespace {

// Gains are recomputed every block of this many frames while they glide.
constexpr std::size_t glide_block = 32;
// A glide that comes this close to its target ends on it.
constexpr double snap_db = 0.005;
// With 32-frame blocks the glide factor 1 - exp(-32 / (0.01 * rate)) is about 0.070 at 44.1 kHz,
// so each block covers about 7% of the remaining distance to the target.
constexpr double glide_time_constant_seconds = 0.01;
// A resting band's filter state below this is inaudible (-120 dBFS) and may be dropped.
constexpr double idle_state = 1e-6;

} // namespace

double equalizer_band_centre(std::size_t band)
{
    // Band 9 and any larger index get 15000 Hz; the formula would also give 15000 at band 9, since
    // 80 * 187.5 = 15000.
    if (band >= equalizer_band_count - 1)
        return 15000.0;
    // Band 1: 187.5^(1/9) is about 1.789, times 80 gives 143.1 Hz.
    return 80.0 * std::pow(187.5, static_cast<double>(band) / 9.0);
}

BiquadCoefficients design_peaking(double sample_rate, double centre_hz, double bandwidth_octaves, double gain_db)
{
    // a is the amplitude factor at the centre; at 0 dB, a = 1 gives b0 = 1 and b2 = a2, which is
    // an identity filter.
    double a = std::pow(10.0, gain_db / 40.0);
    double w0 = 2.0 * std::numbers::pi * centre_hz / sample_rate;
    double sine = std::sin(w0);
    // The w0 / sin(w0) factor keeps the bandwidth measured in octaves at high centre frequencies;
    // dividing by a0 normalises the coefficients so that a1 equals b1.
    double alpha = sine * std::sinh(std::numbers::ln2 / 2.0 * bandwidth_octaves * w0 / sine);
    double a0 = 1.0 + alpha / a;
    BiquadCoefficients c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * std::cos(w0) / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.a1 = c.b1;
    c.a2 = (1.0 - alpha / a) / a0;
    return c;
}

Equalizer::Equalizer(int sample_rate, int channels)
    : m_sample_rate(sample_rate)
    , m_channels(static_cast<std::size_t>(std::clamp(channels, 1, 2)))
    , m_glide_factor(1.0 - std::exp(-static_cast<double>(glide_block) / (glide_time_constant_seconds * sample_rate)))
{
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        m_bands[i].centre_hz = equalizer_band_centre(i);
        // A band the channel cannot carry (15 kHz at 22.05 kHz) stays out of the chain.
        m_bands[i].usable = m_bands[i].centre_hz < 0.45 * sample_rate;
    }
}

void Equalizer::set_gains(EqualizerGains const& gains)
{
    for (std::size_t i = 0; i < m_bands.size(); ++i)
        m_bands[i].target_db = gains.band_db[i];
    // Stored as a linear gain; -6 dB gives a target of about 0.501.
    m_preamp_target = std::pow(10.0, gains.preamp_db / 20.0);
}

bool Equalizer::band_is_idle(Band const& band)
{
    // An unusable band is always idle, and a usable band with a nonzero current or target gain
    // never is. Otherwise the band is idle only once its state on both lanes has decayed below
    // 1e-6, so a band returned to 0 dB still finishes ringing before it is dropped.
    if (!band.usable || band.current_db != 0.0 || band.target_db != 0.0)
        return !band.usable;
    for (int lane = 0; lane < 2; ++lane) {
        if (std::abs(band.s1[lane]) > idle_state || std::abs(band.s2[lane]) > idle_state)
            return false;
    }
    return true;
}

void Equalizer::glide()
{
    for (auto& band : m_bands) {
        // A band already on its target keeps its coefficients, so resting bands are not redesigned
        // every block.
        if (!band.usable || band.current_db == band.target_db)
            continue;
        double next = band.current_db + (band.target_db - band.current_db) * m_glide_factor;
        // Without the snap, the exponential approach would never reach the target exactly, and the
        // band could never become idle again.
        band.current_db = std::abs(band.target_db - next) < snap_db ? band.target_db : next;
        band.coefficients = design_peaking(m_sample_rate, band.centre_hz, equalizer_bandwidth_octaves, band.current_db);
    }
}

void Equalizer::process(float* interleaved, std::size_t frames)
{
    // A 100-frame call runs blocks of 32, 32, 32 and 4 frames, gliding once before each block.
    for (std::size_t done = 0; done < frames; done += glide_block) {
        std::size_t count = std::min(glide_block, frames - done);
        float* block = interleaved + done * m_channels;
        glide();
        process_preamp(block, count);
        std::array<Band*, equalizer_band_count> active {};
        std::size_t active_count = 0;
        for (auto& band : m_bands) {
            // Zeroed state lets the band restart from rest when its gain next changes.
            if (band_is_idle(band)) {
                band.s1 = Pair {};
                band.s2 = Pair {};
            } else {
                active[active_count++] = &band;
            }
        }
        if (active_count > 0)
            process_bands(std::span(active.data(), active_count), block, count);
    }
}

void Equalizer::process_preamp(float* interleaved, std::size_t frames)
{
    // Skipped only while both the current and target gains are exactly 1, which keeps a flat
    // pre-amplifier bit-exact.
    if (m_preamp_current == 1.0 && m_preamp_target == 1.0)
        return;
    // A linear ramp across the block towards the glided value.
    double start = m_preamp_current;
    double end = start + (m_preamp_target - start) * m_glide_factor;
    if (std::abs(end - m_preamp_target) < 1e-6)
        end = m_preamp_target;
    double step = (end - start) / static_cast<double>(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Using frame + 1 makes the block's last frame reach end exactly, and the next block ramps
        // on from there.
        double gain = start + step * static_cast<double>(frame + 1);
        for (std::size_t channel = 0; channel < m_channels; ++channel)
            interleaved[frame * m_channels + channel]
                = static_cast<float>(interleaved[frame * m_channels + channel] * gain);
    }
    m_preamp_current = end;
}

void Equalizer::process_bands(std::span<Band*> active, float* interleaved, std::size_t frames)
{
    // The cascade runs frame by frame through every active band (transposed direct form II),
    // so the bands' recurrences overlap instead of waiting for one another.
    std::array<BiquadCoefficients, equalizer_band_count> c;
    // The active bands' state is copied into local arrays for the inner loop and written back
    // after the block.
    std::array<Pair, equalizer_band_count> s1 {};
    std::array<Pair, equalizer_band_count> s2 {};
    for (std::size_t i = 0; i < active.size(); ++i) {
        c[i] = active[i]->coefficients;
        s1[i] = active[i]->s1;
        s2[i] = active[i]->s2;
    }
    bool stereo = m_channels == 2;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float* sample = interleaved + frame * m_channels;
        // For mono, the second lane carries 0, which stays 0 through every band and is never
        // written out.
        Pair x = { sample[0], stereo ? sample[1] : 0.0 };
        for (std::size_t i = 0; i < active.size(); ++i) {
            // Each band's output feeds the next band as its input x; s1 and s2 hold the two
            // delayed terms of the transposed form.
            Pair y = c[i].b0 * x + s1[i];
            s1[i] = c[i].b1 * x - c[i].a1 * y + s2[i];
            s2[i] = c[i].b2 * x - c[i].a2 * y;
            x = y;
        }
        sample[0] = static_cast<float>(x[0]);
        if (stereo)
            sample[1] = static_cast<float>(x[1]);
    }
    for (std::size_t i = 0; i < active.size(); ++i) {
        active[i]->s1 = s1[i];
        active[i]->s2 = s2[i];
    }
}

} // namespace velmora::engine
