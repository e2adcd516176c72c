// Sinks without a device. The null sink "plays" what it is given at the pace of the real clock,
// with a device-like buffer of 200 ms, so everything timed by playback behaves as with a sound
// card. The capture sink does the same and also records the samples to a float WAV file.

#include "engine/audio_sink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace velmora::engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

class NullSink : public AudioSink {
public:
    explicit NullSink(AudioFormat format)
        : m_rate(format.sample_rate)
        , m_channels(format.channels)
        , m_buffer_frames(format.sample_rate / 5)
        , m_period_frames(static_cast<std::size_t>(format.sample_rate / 25))
    { }

    std::size_t period_frames() const override { return m_period_frames; }

    std::expected<void, EngineError> write(std::span<float const> samples) override
    {
        auto frames = static_cast<std::int64_t>(samples.size()) / m_channels;
        auto now = SteadyClock::now();
        // The device starts, or starts again after running dry, when data arrives.
        if (!m_running || played(now) >= m_written) {
            m_played_base = played(now);
            m_origin = now;
            m_running = !m_paused;
        }
        auto excess = m_written + frames - played(now) - m_buffer_frames;
        if (excess > 0 && m_running)
            std::this_thread::sleep_until(now + std::chrono::microseconds(excess * 1'000'000 / m_rate + 1));
        m_written += frames;
        return {};
    }

    std::int64_t delay() override { return m_written - played(SteadyClock::now()); }

    void pause(bool paused) override
    {
        if (paused == m_paused)
            return;
        auto now = SteadyClock::now();
        m_played_base = played(now);
        m_origin = now;
        m_paused = paused;
        m_running = !paused && m_played_base < m_written;
    }

    void flush() override
    {
        m_written = played(SteadyClock::now());
        m_played_base = m_written;
        m_running = false;
    }

private:
    std::int64_t played(SteadyClock::time_point now) const
    {
        if (!m_running)
            return m_played_base;
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_origin).count();
        return std::min(m_played_base + elapsed * m_rate / 1'000'000, m_written);
    }

    std::int64_t m_rate;
    std::int64_t m_channels;
    std::int64_t m_buffer_frames;
    std::size_t m_period_frames;
    std::int64_t m_written { 0 };
    std::int64_t m_played_base { 0 };
    SteadyClock::time_point m_origin {};
    bool m_running { false };
    bool m_paused { false };
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class CaptureSink final : public NullSink {
public:
    CaptureSink(AudioFormat format, std::unique_ptr<std::FILE, FileCloser> file)
        : NullSink(format)
        , m_format(format)
        , m_file(std::move(file))
    {
        write_header();
    }

    ~CaptureSink() override { write_header(); }

    std::expected<void, EngineError> write(std::span<float const> samples) override
    {
        std::fseek(m_file.get(), 0, SEEK_END);
        std::fwrite(samples.data(), sizeof(float), samples.size(), m_file.get());
        // Readers may look while the channel lives on (a finished song keeps its channel).
        std::fflush(m_file.get());
        m_data_bytes += static_cast<std::uint32_t>(samples.size() * sizeof(float));
        return NullSink::write(samples);
    }

private:
    // A 32-bit float WAV header (format 3), rewritten with the final sizes when the sink closes.
    void write_header()
    {
        auto put32 = [&](std::uint32_t value) { std::fwrite(&value, 4, 1, m_file.get()); };
        auto put16 = [&](std::uint16_t value) { std::fwrite(&value, 2, 1, m_file.get()); };
        auto channels = static_cast<std::uint16_t>(m_format.channels);
        auto rate = static_cast<std::uint32_t>(m_format.sample_rate);
        std::fseek(m_file.get(), 0, SEEK_SET);
        std::fwrite("RIFF", 1, 4, m_file.get());
        put32(36 + m_data_bytes);
        std::fwrite("WAVEfmt ", 1, 8, m_file.get());
        put32(16);
        put16(3);
        put16(channels);
        put32(rate);
        put32(rate * channels * 4);
        put16(static_cast<std::uint16_t>(channels * 4));
        put16(32);
        std::fwrite("data", 1, 4, m_file.get());
        put32(m_data_bytes);
        std::fflush(m_file.get());
    }

    AudioFormat m_format;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::uint32_t m_data_bytes { 0 };
};

} // namespace

std::unique_ptr<AudioSink> open_null_sink(AudioFormat format)
{
    return std::make_unique<NullSink>(format);
}

std::unique_ptr<AudioSink> open_capture_sink(AudioFormat format, std::string const& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return open_null_sink(format);
    return std::make_unique<CaptureSink>(format, std::move(file));
}

} // namespace velmora::engine
