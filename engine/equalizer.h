#pragma once
// The ten-band equalizer: a pre-amplifier and ten peaking biquads (0.894 octave wide) in a
// cascade. Gains glide to new values over about ten milliseconds, so moving a slider during
// playback never clicks; a band that rests at 0 dB, and a pre-amplifier at 0 dB, are skipped
// entirely, so a flat equalizer leaves the samples bit for bit as they were.
//
// Threads: one object per channel, used by its output thread.

#include <array>
#include <cstddef>
#include <span>

namespace velmora::engine {

inline constexpr std::size_t equalizer_band_count = 10;
inline constexpr double equalizer_bandwidth_octaves = 0.894;

// Gains are held within +-60 dB.
inline constexpr double equalizer_gain_limit_db = 60.0;

struct EqualizerGains {
    float preamp_db { 0 };
    std::array<float, equalizer_band_count> band_db {};
    friend bool operator==(EqualizerGains const&, EqualizerGains const&) = default;
};

// Band i (0..8) is centred at 80 * 187.5^(i / 9) Hz (80, 143.1, 256.0, ... 8385.6); band 9 at
// 15000 Hz.
double equalizer_band_centre(std::size_t band);

struct BiquadCoefficients {
    double b0 { 1 }, b1 { 0 }, b2 { 0 }, a1 { 0 }, a2 { 0 }; // normalised: a0 = 1
};

// A peaking filter: gain_db at centre_hz, falling back to 0 dB bandwidth_octaves wide.
BiquadCoefficients design_peaking(double sample_rate, double centre_hz, double bandwidth_octaves, double gain_db);

class Equalizer {
public:
    Equalizer(int sample_rate, int channels);

    // New targets; the gains glide there from where they are. A new equalizer starts flat.
    void set_gains(EqualizerGains const&);
    void process(float* interleaved, std::size_t frames);

private:
    // Left and right in the two lanes of one register: both channels of a band advance in one
    // instruction stream.
    using Pair = double __attribute__((vector_size(16)));

    struct Band {
        double centre_hz { 0 };
        double current_db { 0 };
        double target_db { 0 };
        bool usable { true }; // false above the channel's Nyquist frequency
        BiquadCoefficients coefficients;
        Pair s1 {};
        Pair s2 {};
    };

    void glide();
    void process_bands(std::span<Band*> active, float* interleaved, std::size_t frames);
    void process_preamp(float* interleaved, std::size_t frames);
    static bool band_is_idle(Band const&);

    double m_sample_rate;
    std::size_t m_channels;
    double m_glide_factor;
    std::array<Band, equalizer_band_count> m_bands;
    double m_preamp_current { 1 };
    double m_preamp_target { 1 };
};

} // namespace velmora::engine
