#pragma once
// When a timer falls due. Timers keep a common beat so that one wake-up of the thread serves
// several of them: a period that is a multiple of the beat starts on the beat nearest to a
// period from now (at most half a beat early or late), and every timer keeps its phase from
// then on, so the main window's 20 ms and 100 ms timers fire together. Nearest, not next: a
// timer set a moment after the beat still fires a period later, not a beat after that.

#include <chrono>

namespace velmora::platform::detail {

inline constexpr std::chrono::milliseconds timer_beat { 20 };

// The first time a timer set at `now` falls due.
constexpr std::chrono::milliseconds first_due(std::chrono::milliseconds now, std::chrono::milliseconds period)
{
    auto due = now + period;
    if (period < timer_beat || period % timer_beat != std::chrono::milliseconds(0))
        return due;
    auto const beats = (due.count() + timer_beat.count() / 2) / timer_beat.count();
    return std::chrono::milliseconds(beats * timer_beat.count());
}

// The next time after `now` a timer that fell due at `due` falls due again. One that fell
// behind fires once and keeps its phase; a period of 0 repeats every millisecond.
constexpr std::chrono::milliseconds next_due(
    std::chrono::milliseconds due, std::chrono::milliseconds period, std::chrono::milliseconds now)
{
    if (period <= std::chrono::milliseconds(0))
        return now + std::chrono::milliseconds(1);
    if (due > now)
        return due;
    return due + period * ((now - due) / period + 1);
}

} // namespace velmora::platform::detail
