// Equalizer throughput on 44.1 kHz stereo, ten bands and the pre-amplifier all active, beside
// sox's ten-band equalizer chain on the same minute of audio. Prints both as multiples of real
// time (one core).
//   velmora_equalizer_throughput [seconds]

#include "engine/equalizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using velmora::engine::Equalizer;
using velmora::engine::EqualizerGains;

// The rate of the made-up music; the sox input below is synthesised at the same 44100.
constexpr int rate = 44100;

// Wall time of one call, on the steady clock so a change of system time cannot skew it.
double seconds_of(auto&& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the fastest round; 1e300 lets the first round always replace it, and zero rounds would
// return 1e300.
double best_of(int rounds, auto&& work)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, seconds_of(work));
    return best;
}

// Interleaved stereo, left at 2i and right at 2i + 1; 60 s gives 2,646,000 frames or 5,292,000
// floats. Peaks stay at or under 0.5 left and 0.4 right, so no sample clips.
std::vector<float> music(double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate) * 2);
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        double t = static_cast<double>(i) / rate;
        samples[2 * i] = static_cast<float>(
            0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 3300 * t));
        samples[2 * i + 1] = static_cast<float>(
            0.3 * std::sin(2 * std::numbers::pi * 277 * t) + 0.1 * std::sin(2 * std::numbers::pi * 9000 * t));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    // An unreadable argument makes atof give 0, which leaves no samples at all.
    double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    auto source = music(seconds);

    EqualizerGains gains;
    gains.preamp_db = -3;
    // Even bands get +6 dB and odd bands -4 dB, so no band is flat.
    for (std::size_t band = 0; band < gains.band_db.size(); ++band)
        gains.band_db[band] = static_cast<float>(band % 2 == 0 ? 6 : -4);
    // Each round copies the source and builds a fresh equalizer, so no round filters already
    // filtered audio or inherits filter state; both steps fall inside the timed work.
    auto ours = best_of(5, [&] {
        auto samples = source;
        Equalizer equalizer(rate, 2);
        equalizer.set_gains(gains);
        // In blocks of a device period, as the output thread runs it.
        for (std::size_t frame = 0; frame < samples.size() / 2; frame += 1024)
            equalizer.process(samples.data() + frame * 2, std::min<std::size_t>(1024, samples.size() / 2 - frame));
    });
    std::printf("equalizer, %g s of 44.1 kHz stereo, 10 bands + pre-amp\n", seconds);
    // Real-time multiple is audio length over processing time: 60 s done in 0.2 s is 300×.
    std::printf("  ours  %8.1f x real time (%.1f ms)\n", seconds / ours, ours * 1000);

    // The peer: sox reading and writing a WAV file with a ten-band equalizer chain, less the
    // same run without the chain.
    char directory[] = "/tmp/velmora-eq-XXXXXX";
    // mkdtemp fills in the XXXXXX in place. Without a folder or without sox the run still ends
    // with 0, keeping our own result.
    if (mkdtemp(directory) == nullptr || std::system("command -v sox > /dev/null") != 0) {
        std::printf("  sox   not available\n");
        return 0;
    }
    std::string input = std::string(directory) + "/in.wav";
    std::string make
        = "sox -n -r 44100 -c 2 -b 16 " + input + " synth " + std::to_string(seconds) + " sine 220 sine 277";
    if (std::system(make.c_str()) != 0)
        return 1;
    std::string chain;
    for (std::size_t band = 0; band < gains.band_db.size(); ++band) {
        // Each sox band sits at our band's centre with a width of 0.894 octaves and our band's
        // gain.
        double centre = velmora::engine::equalizer_band_centre(band);
        chain += " equalizer " + std::to_string(centre) + " 0.894o " + std::to_string(gains.band_db[band]);
    }
    // Writing WAV to /dev/null keeps disk writes out of both timings.
    std::string base = "sox " + input + " -t wav /dev/null";
    // The run without the chain holds sox start-up, reading and writing, which is taken off the
    // equalized time below.
    double plain = best_of(3, [&] { (void)!std::system((base + " > /dev/null 2>&1").c_str()); });
    double equalized
        = best_of(3, [&] { (void)!std::system((base + " gain -3" + chain + " > /dev/null 2>&1").c_str()); });
    // The floor keeps the speed finite when noise makes the chain look free or negative.
    double peer = std::max(equalized - plain, 1e-6);
    std::printf("  sox   %8.1f x real time (%.1f ms for the chain alone)\n", seconds / peer, peer * 1000);
    // Above 1 means ours is faster: a 400 ms chain against 200 ms of ours gives 2.00.
    std::printf("  ratio %8.2f (ours / sox speed)\n", peer / ours);
    std::string cleanup = std::string("rm -rf ") + directory;
    (void)!std::system(cleanup.c_str());
    return 0;
}
