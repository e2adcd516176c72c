/*
 * Turns volume and pan into a gain per side, and applies gain to blocks of interleaved samples.
 * set_target only records the goal. The next process call ramps linearly from the current gain to
 * that goal across its frames, then holds the goal as the new current gain.
 */
#include "engine/gain_stage.h"

#include <algorithm>

namespace velmora::engine {

StereoGain stereo_gain(int volume, int max_volume, int pan)
{
    // A max_volume of zero or less gives silence instead of dividing by zero.
    float level
        = max_volume > 0 ? std::clamp(static_cast<float>(volume) / static_cast<float>(max_volume), 0.0f, 1.0f) : 0.0f;
    float balance = static_cast<float>(std::clamp(pan, -100, 100)) / 100.0f;
    // Pan only turns one side down: at pan 50, balance is 0.5, so left is level × 0.5 and right is
    // level × min(1, 1.5) = level.
    return { level * std::min(1.0f, 1.0f - balance), level * std::min(1.0f, 1.0f + balance) };
}

void GainStage::process(float* interleaved, std::size_t frames, int channels)
{
    StereoGain unity;
    if (m_current == unity && m_target == unity)
        return;
    if (frames == 0)
        return;
    auto const start = m_current;
    auto const end = m_target;
    auto const steps = static_cast<float>(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Using frame + 1 makes the last frame land exactly on the target; with 4 frames, t is
        // 0.25, 0.5, 0.75, 1.
        float t = static_cast<float>(frame + 1) / steps;
        float left = start.left + (end.left - start.left) * t;
        if (channels == 1) {
            interleaved[frame] *= left;
            continue;
        }
        float right = start.right + (end.right - start.right) * t;
        interleaved[2 * frame] *= left;
        interleaved[2 * frame + 1] *= right;
    }
    m_current = m_target;
}

} // namespace velmora::engine
