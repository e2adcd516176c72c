#pragma once
// Volume and pan on the samples. A change ramps across one block, so it never clicks; unity
// gain on both sides leaves the samples untouched.

#include <cstddef>

namespace velmora::engine {

struct StereoGain {
    float left { 1 };
    float right { 1 };
    friend bool operator==(StereoGain const&, StereoGain const&) = default;
};

// volume 0..max_volume is linear amplitude; pan -100 (left) .. 100 (right) turns the other side
// down, 0 leaves both at full.
StereoGain stereo_gain(int volume, int max_volume, int pan);

class GainStage {
public:
    void set_target(StereoGain target) { m_target = target; }
    void process(float* interleaved, std::size_t frames, int channels);

private:
    StereoGain m_current;
    StereoGain m_target;
};

} // namespace velmora::engine
