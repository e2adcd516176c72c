#pragma once
// A ring of interleaved float frames between a channel's decoder thread and its output thread.
// Not synchronised by itself: the channel guards it with its mutex, and both sides copy whole
// blocks in and out, so the lock is held only for a memcpy.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace velmora::engine {

class SampleRing {
public:
    SampleRing(std::size_t capacity_frames, int channels)
        : m_samples(capacity_frames * static_cast<std::size_t>(channels))
        , m_capacity(capacity_frames)
        , m_channels(static_cast<std::size_t>(channels))
    { }

    std::size_t capacity() const { return m_capacity; }
    std::size_t size() const { return m_size; }
    std::size_t free() const { return m_capacity - m_size; }
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_size = 0;
        m_read = 0;
    }

    // Appends up to frames.size() / channels frames; returns how many fitted.
    std::size_t write(std::span<float const> frames)
    {
        std::size_t count = std::min(frames.size() / m_channels, free());
        std::size_t at = (m_read + m_size) % m_capacity;
        std::size_t first = std::min(count, m_capacity - at);
        std::copy_n(frames.data(), first * m_channels, &m_samples[at * m_channels]);
        std::copy_n(frames.data() + first * m_channels, (count - first) * m_channels, m_samples.data());
        m_size += count;
        return count;
    }

    // Takes up to frames.size() / channels frames from the front.
    std::size_t read(std::span<float> frames)
    {
        std::size_t count = std::min(frames.size() / m_channels, m_size);
        std::size_t first = std::min(count, m_capacity - m_read);
        std::copy_n(&m_samples[m_read * m_channels], first * m_channels, frames.data());
        std::copy_n(m_samples.data(), (count - first) * m_channels, frames.data() + first * m_channels);
        m_read = (m_read + count) % m_capacity;
        m_size -= count;
        return count;
    }

private:
    std::vector<float> m_samples;
    std::size_t m_capacity;
    std::size_t m_channels;
    std::size_t m_read { 0 };
    std::size_t m_size { 0 };
};

} // namespace velmora::engine
