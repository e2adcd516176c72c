#pragma once
// Helpers for benchmarks that time our code beside a peer command in one run: wall-clock
// timing, best of several interleaved rounds, and running a command quietly.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace velmora::bench {

inline double seconds_of(std::function<void()> const& work)
{
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a shell command with its output discarded; false when it failed.
inline bool run_quietly(std::string const& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// The best time of each side over `rounds` rounds, the two sides alternating so that a busy
// moment of the machine does not favour one of them.
struct Pair {
    double ours;
    double peer;
};

inline Pair best_of(int rounds, std::function<void()> const& ours, std::function<void()> const& peer)
{
    Pair best { 1e300, 1e300 };
    for (int round = 0; round < rounds; ++round) {
        best.ours = std::min(best.ours, seconds_of(ours));
        best.peer = std::min(best.peer, seconds_of(peer));
    }
    return best;
}

} // namespace velmora::bench
