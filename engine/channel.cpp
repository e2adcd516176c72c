/*
 * Plays a decoder through two threads per channel that share one mutex. The decoder thread reads
 * blocks into the SampleRing. The output thread takes sink-sized blocks out, applies the
 * equalizer, spectrum tap and gain, and writes them to the AudioSink. Control calls only change
 * shared state under the mutex, then wake the threads through m_wake or m_decoder_wake. A
 * generation counter, bumped by seek, lets both threads drop work begun for the old position. The
 * position comes from the frames handed to the sink minus the sink's last reported delay, drained
 * by elapsed time while playing.
 */
#include "engine/channel.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace velmora::engine {
namespace {

// Upper bound for one decode call; the constructor also caps it at half the ring.
constexpr std::size_t largest_decode_chunk = 4096;
// Rates a channel plays. A header may claim any 32-bit rate: below the lowest, the sink's
// blocks (a 40th of a second on a device) hold no frame and playback never advances; above the highest,
// the ring alone would take gigabytes.
constexpr int lowest_sample_rate = 1000;
constexpr int highest_sample_rate = 768'000;

} // namespace

// Rejects rates outside 1000..768000 Hz, and anything but mono or stereo, before the sink is
// opened. The ring holds the configured buffer or four sink periods, whichever is larger: 500 ms
// at 44100 Hz gives 22050 frames. If a thread fails to start, the channel is destroyed here, and
// its destructor stops and joins whichever thread did start.
std::expected<std::unique_ptr<Channel>, EngineError> Channel::create(
    std::unique_ptr<Decoder> decoder, ChannelSettings const& settings)
{
    auto format = decoder->format();
    if (format.sample_rate < lowest_sample_rate || format.sample_rate > highest_sample_rate || format.channels < 1
        || format.channels > 2)
        return std::unexpected(EngineError::SampleFormat);
    auto sink = open_sink(settings.sink, format);
    auto buffered = static_cast<std::size_t>(std::max(settings.buffer_ms, 1))
        * static_cast<std::size_t>(format.sample_rate) / 1000;
    auto ring_frames = std::max(buffered, 4 * sink->period_frames());
    std::unique_ptr<Channel> channel(new Channel(std::move(decoder), std::move(sink), ring_frames));
    try {
        channel->m_decoder_thread = std::thread(&Channel::decoder_loop, channel.get());
        channel->m_output_thread = std::thread(&Channel::output_loop, channel.get());
    } catch (std::system_error const&) {
        return std::unexpected(EngineError::Thread);
    }
    return channel;
}

Channel::Channel(std::unique_ptr<Decoder> decoder, std::unique_ptr<AudioSink> sink, std::size_t ring_frames)
    : m_decoder(std::move(decoder))
    , m_sink(std::move(sink))
    , m_format(m_decoder->format())
    , m_codec(m_decoder->codec())
    , m_live(m_decoder->is_live())
    , m_length(m_decoder->length())
    , m_source_bytes(m_decoder->source_bytes())
    , m_chunk_frames(std::min(largest_decode_chunk, ring_frames / 2))
    , m_ring(ring_frames, m_format.channels)
{ }

// Quit is set under the lock, so neither thread misses it between its check and its wait.
// interrupt() lets a blocked decoder read return. The decoder and sink members are destroyed only
// after both threads are joined.
Channel::~Channel()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_decoder_wake.notify_all();
    m_decoder->interrupt();
    if (m_decoder_thread.joinable())
        m_decoder_thread.join();
    if (m_output_thread.joinable())
        m_output_thread.join();
}

Channel::Activity Channel::activity() const
{
    std::lock_guard lock(m_mutex);
    // A live stream playing from an empty ring while its decoder still runs is waiting for data,
    // so it is reported as Stalled.
    if (m_state == Activity::Playing && m_live && m_ring.empty() && !m_decoder_ended)
        return Activity::Stalled;
    return m_state;
}

void Channel::play()
{
    {
        std::lock_guard lock(m_mutex);
        // Restarting the delay clock keeps the time spent paused from counting as played.
        m_delay_time = SteadyClock::now();
        m_state = Activity::Playing;
    }
    m_wake.notify_all();
}

bool Channel::pause()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_state != Activity::Playing)
            return false;
        auto now = SteadyClock::now();
        // Freezes the estimate at what is still unheard now. The output thread later replaces it
        // with the sink's own delay once the sink is paused.
        m_delay = heard_delay(now);
        m_delay_time = now;
        m_state = Activity::Paused;
    }
    m_wake.notify_all();
    return true;
}

std::expected<void, EngineError> Channel::seek(std::int64_t frame)
{
    {
        std::lock_guard lock(m_mutex);
        // All checks come before any state changes, so a refused seek leaves playback as it was.
        if (m_live)
            return std::unexpected(EngineError::NotSeekable);
        if (frame < 0 || (m_length && frame > *m_length))
            return std::unexpected(EngineError::Position);
        // The new generation makes both threads discard their work in flight. The position
        // restarts from the target with nothing handed yet.
        ++m_generation;
        m_ring.clear();
        m_seek_pending = true;
        m_seek_target = frame;
        m_decoder_ended = false;
        m_base = frame;
        m_handed = 0;
        m_delay = 0;
        m_delay_time = SteadyClock::now();
    }
    m_wake.notify_all();
    m_decoder_wake.notify_all();
    return {};
}

std::int64_t Channel::position() const
{
    std::lock_guard lock(m_mutex);
    // Example: after a seek to 44100, with 22050 frames handed and 4410 still in the sink, the
    // position is 61740.
    return m_base + m_handed - heard_delay(SteadyClock::now());
}

std::int64_t Channel::heard_delay(SteadyClock::time_point now) const
{
    if (m_state != Activity::Playing || m_sink_paused)
        return m_delay;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_delay_time).count();
    // While playing, the delay drains at the sample rate, never below 0. For example, 4410 frames
    // at 44100 Hz become 2205 after 50 ms.
    return std::max<std::int64_t>(0, m_delay - elapsed * m_format.sample_rate / 1'000'000);
}

void Channel::set_gain(StereoGain gain)
{
    std::lock_guard lock(m_mutex);
    m_gain = gain;
    // The new revision makes the output thread reload the effects before its next block.
    ++m_effects_revision;
}

void Channel::set_equalizer(std::optional<EqualizerGains> gains)
{
    std::lock_guard lock(m_mutex);
    m_equalizer = gains;
    ++m_effects_revision;
}

void Channel::recent_samples(std::span<float, spectrum_window> out) const
{
    std::int64_t delay = 0;
    {
        std::lock_guard lock(m_mutex);
        delay = heard_delay(SteadyClock::now());
    }
    // The tap is read outside the lock, using the delay taken under it.
    m_tap.recent(delay, out);
}

int Channel::buffer_fill_percent() const
{
    std::lock_guard lock(m_mutex);
    if (m_decoder_ended)
        return -1;
    return static_cast<int>(m_ring.size() * 100 / m_ring.capacity());
}

StreamMetadata Channel::metadata() const
{
    std::lock_guard lock(m_mutex);
    return m_metadata;
}

void Channel::set_metadata_callback(MetadataCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_metadata_callback = std::move(callback);
}

void Channel::report_metadata()
{
    // The decoder's metadata is fetched without the lock. The callback runs unlocked, and only
    // when the revision changed and a title packet exists.
    auto metadata = m_decoder->metadata();
    MetadataCallback callback;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        changed = metadata.revision != m_metadata.revision;
        m_metadata = metadata;
        callback = m_metadata_callback;
    }
    if (changed && callback && !metadata.title_packet.empty())
        callback(metadata.title_packet);
}

void Channel::decoder_loop()
{
    auto const channels = static_cast<std::size_t>(m_format.channels);
    std::vector<float> scratch(m_chunk_frames * channels);
    // Once the ring is full, wake again only when a quarter of it (at most a second) is free and
    // then fill it up: a few large batches cost less than a wake-up per block.
    auto const refill
        = std::max(m_chunk_frames, std::min(m_ring.capacity() / 4, static_cast<std::size_t>(m_format.sample_rate)));
    bool filling = true;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_decoder_needs = filling ? m_chunk_frames : refill;
        m_decoder_wake.wait(
            lock, [&] { return m_quit || m_seek_pending || (!m_decoder_ended && m_ring.free() >= m_decoder_needs); });
        m_decoder_needs = 0;
        if (m_quit)
            return;
        if (m_seek_pending) {
            m_seek_pending = false;
            auto target = m_seek_target;
            auto generation = m_generation;
            // The decoder seek runs unlocked. If another seek arrived meanwhile, this result is
            // ignored, and the pending flag, set again, is handled on the next pass.
            lock.unlock();
            auto sought = m_decoder->seek(target);
            lock.lock();
            if (generation == m_generation) {
                // A failed decoder seek ends the stream instead of failing the call.
                m_decoder_ended = !sought;
                filling = true;
                m_wake.notify_all();
            }
            continue;
        }
        auto generation = m_generation;
        lock.unlock();
        auto decoded = m_decoder->read(scratch);
        // For live streams, the metadata is checked after every block read.
        if (m_live)
            report_metadata();
        lock.lock();
        if (generation != m_generation)
            continue; // a seek came in while decoding: the block belongs to the old place
        // A read error and a zero-frame read both count as the end; the output thread then plays
        // out what the ring holds.
        if (!decoded || *decoded == 0) {
            m_decoder_ended = true;
        } else {
            m_ring.write(std::span<float const>(scratch.data(), *decoded * channels));
            // Filling continues while a chunk still fits. Once the ring is nearly full, the
            // decoder waits for the larger refill amount instead.
            filling = m_ring.free() >= m_chunk_frames;
        }
        m_wake.notify_all();
    }
}

bool Channel::output_has_work() const
{
    if (m_output_generation != m_generation)
        return true;
    if ((m_state == Activity::Paused) != m_sink_paused)
        return true;
    // With the ring empty, playing counts as work only once the decoder has ended, so the output
    // loop can finish the song; otherwise it sleeps until data arrives.
    return m_state == Activity::Playing && (!m_ring.empty() || m_decoder_ended);
}

void Channel::output_loop()
{
    auto const channels = static_cast<std::size_t>(m_format.channels);
    std::vector<float> block(m_sink->period_frames() * channels);
    GainStage gain;
    std::optional<Equalizer> equalizer;
    std::uint64_t effects_revision = 0;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_quit || output_has_work(); });
        if (m_quit)
            return;
        if (m_output_generation != m_generation) {
            m_output_generation = m_generation;
            lock.unlock();
            // A new generation discards what the sink still holds from the old position.
            m_sink->flush();
            lock.lock();
            continue;
        }
        // When the requested pause state and the sink's state differ, the sink is paused or
        // resumed outside the lock.
        if (bool paused = m_state == Activity::Paused; paused != m_sink_paused) {
            lock.unlock();
            m_sink->pause(paused);
            auto delay = m_sink->delay();
            lock.lock();
            m_sink_paused = paused;
            // What the device still holds once it has really stopped (it went on playing until
            // this thread got to it) or when it starts again.
            if (m_output_generation == m_generation) {
                m_delay = delay;
                m_delay_time = SteadyClock::now();
            }
            continue;
        }
        if (m_ring.empty()) {
            // The decoder has ended: the song is over once the sink has played everything.
            auto remaining = heard_delay(SteadyClock::now());
            if (remaining > 0) {
                // Sleeps until the sink should be empty, plus one microsecond. For example, 4410
                // frames at 44100 Hz wait 100001 µs before the check repeats.
                m_wake.wait_for(lock, std::chrono::microseconds(remaining * 1'000'000 / m_format.sample_rate + 1));
            } else {
                m_state = Activity::Stopped;
                m_delay = 0;
            }
            continue;
        }
        auto frames = m_ring.read(block);
        // The generation is noted while locked, so a seek during the write keeps this block out of
        // the position.
        auto generation = m_generation;
        // Effects are copied under the lock only when their revision changed. The equalizer is
        // built on first use and dropped once removed.
        if (effects_revision != m_effects_revision) {
            effects_revision = m_effects_revision;
            gain.set_target(m_gain);
            if (!m_equalizer)
                equalizer.reset();
            else {
                if (!equalizer)
                    equalizer.emplace(m_format.sample_rate, m_format.channels);
                equalizer->set_gains(*m_equalizer);
            }
        }
        // The decoder is woken once the room it waits for is free, not for every block.
        if (m_decoder_needs && !m_decoder_ended && m_ring.free() >= m_decoder_needs)
            m_decoder_wake.notify_one();
        // Processing and the write run unlocked, so control calls and the decoder thread are not
        // held up by the device.
        lock.unlock();

        std::span<float> samples(block.data(), frames * channels);
        if (equalizer)
            equalizer->process(samples.data(), frames);
        // The spectrum shows the signal before the volume, as a level meter would.
        m_tap.push(samples.data(), frames, m_format.channels);
        gain.process(samples.data(), frames, m_format.channels);
        auto written = m_sink->write(samples);
        auto delay = m_sink->delay();
        auto now = SteadyClock::now();

        lock.lock();
        if (generation == m_generation) {
            m_handed += static_cast<std::int64_t>(frames);
            m_delay = delay;
            m_delay_time = now;
        }
        if (!written) {
            // The device failed for good: end the song as if it had finished.
            m_ring.clear();
            m_decoder_ended = true;
            m_state = Activity::Stopped;
        }
    }
}

} // namespace velmora::engine
