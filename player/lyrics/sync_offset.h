#pragma once
// The sync offset of the word-timed lyric display: the user nudges the timing in steps of
// 200 ms (commands sync plus and sync minus); it starts at 0 and goes back to 0 when the
// display is cleared for a new song.

#include <cstdint>

namespace velmora::lyrics {

class SyncOffset {
public:
    static constexpr std::int32_t step_ms = 200;

    void plus();
    void minus();
    void reset();
    std::int32_t milliseconds() const { return m_play_time_offset; }

private:
    void change(std::int32_t by);

    std::int32_t m_play_time_offset { 0 };
};

} // namespace velmora::lyrics
