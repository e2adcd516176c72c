// The engine's life cycle, opening sources and the transport (play, pause, stop, seek).

#include "engine/playback_engine.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "engine/source_kind.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velmora::engine {
namespace {

constexpr int minimum_buffer_ms = 100;
constexpr int maximum_buffer_ms = 10'000;
// The buffering wait before a stream starts: it ends when the buffer is more than 75 % full,
// when the stream ends or fails, or after the bound, whichever comes first.
constexpr int buffered_enough_percent = 75;
constexpr auto buffering_poll = std::chrono::milliseconds(100);
constexpr auto buffering_bound = std::chrono::seconds(5);

// Texts joined with append: GCC 12 warns falsely (-Wrestrict) about chains of string "+".
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (auto part : parts)
        text.append(part);
    return text;
}

} // namespace

PlaybackEngine& PlaybackEngine::instance()
{
    static PlaybackEngine engine;
    return engine;
}

PlaybackEngine::PlaybackEngine()
    : m_watchdog(
        std::make_unique<EndOfPlayWatchdog>([this](std::uint64_t generation) { on_watchdog_tick(generation); }))
{ }

PlaybackEngine::~PlaybackEngine()
{
    release();
}

ChannelEnvironment PlaybackEngine::environment() const
{
    return { m_initialized, m_buffer_ms, m_max_volume, m_sink };
}

int PlaybackEngine::initialize(platform::WindowHandle window, int max_volume, int buffer_ms)
{
    std::lock_guard lock(m_mutex);
    m_window = window;
    if (window == 0) {
        m_initialized = false;
        return NoWindow;
    }
    m_buffer_ms = std::clamp(buffer_ms, minimum_buffer_ms, maximum_buffer_ms);
    m_max_volume = std::max(max_volume, 1);
    m_sink = SinkChoice::from_environment();
    if (!m_watchdog)
        m_watchdog
            = std::make_unique<EndOfPlayWatchdog>([this](std::uint64_t generation) { on_watchdog_tick(generation); });
    m_initialized = true;
    return Success;
}

void PlaybackEngine::release()
{
    std::unique_ptr<EndOfPlayWatchdog> watchdog;
    {
        std::lock_guard lock(m_mutex);
        if (m_watchdog)
            m_watchdog->stop();
        watchdog = std::move(m_watchdog);
    }
    // Joined outside the lock: a tick may be waiting for it.
    watchdog.reset();
    std::lock_guard lock(m_mutex);
    forget_source();
    m_analyzer.reset();
    m_kind = SourceKind::None;
    m_window = 0;
    m_initialized = false;
}

void PlaybackEngine::forget_source()
{
    m_source.reset();
    // Nothing plays any more; the cached state must not keep saying "playing".
    m_last_state = StateOther;
}

void PlaybackEngine::refresh_state()
{
    if (!m_source)
        return;
    auto* channel = m_source->channel();
    if (channel == nullptr) {
        m_last_state = StateNoChannel;
        return;
    }
    switch (channel->activity()) {
    case Channel::Activity::Stopped:
        m_last_state = StateStopped;
        break;
    case Channel::Activity::Playing:
        m_last_state = StatePlaying;
        break;
    case Channel::Activity::Paused:
        m_last_state = StatePaused;
        break;
    case Channel::Activity::Stalled:
        m_last_state = StateStalled;
        break;
    }
}

int PlaybackEngine::open_source(OpenRequest const& request)
{
    refresh_state();
    if (m_last_state != StateOther && m_last_state != StateStopped && m_last_state != StateStalled)
        stop_locked();
    if (m_watchdog)
        m_watchdog->stop();
    if (request.kind != m_kind) {
        if (m_source)
            m_source->free_channel();
        forget_source();
        m_kind = request.kind;
    }
    if (request.kind == SourceKind::None)
        return UnsupportedKind;
    if (!m_source)
        m_source = make_source_channel(request.kind);
    int opened = m_source->open(request, environment());
    if (opened == Success)
        m_sample_rate = m_source->channel()->format().sample_rate;
    return opened;
}

int PlaybackEngine::play(char const* path, int volume, int pan)
{
    if (path == nullptr)
        return NullArgument;
    std::lock_guard lock(m_mutex);
    int opened = open_source({ path, kind_from_path(path), volume, pan });
    if (opened != Success)
        return opened;
    apply_equalizer();
    int started = m_source->start_play();
    if (m_watchdog)
        m_watchdog->start();
    return started;
}

int PlaybackEngine::play_url(char* url, int volume, int pan)
{
    if (url == nullptr)
        return NullArgument;
    // The caller's text is lower-cased in place, as the kind test requires; the server is asked
    // for the address as spelled, since paths and queries are case-sensitive.
    std::string address = url;
    auto kind = kind_from_url(url);
    if (auto scheme = address.find("://"); scheme != std::string::npos)
        std::copy_n(url, scheme, address.begin()); // the scheme as lower-cased: protocols are named so
    std::string display_url = url;
    std::lock_guard lock(m_mutex);
    int opened = open_source({ address, kind, volume, pan });
    if (opened != Success)
        return opened;
    auto& channel = *m_source->channel();
    buffer_stream(channel, display_url);
    read_stream_metadata(channel, kind, display_url);
    apply_equalizer();
    int started = m_source->start_stream();
    if (m_watchdog)
        m_watchdog->start();
    return started;
}

void PlaybackEngine::buffer_stream(Channel& channel, std::string const& display_url)
{
    auto give_up = std::chrono::steady_clock::now() + buffering_bound;
    while (true) {
        int fill = channel.buffer_fill_percent();
        if (fill < 0 || fill > buffered_enough_percent || std::chrono::steady_clock::now() >= give_up)
            return;
        m_texts.post(m_window, joined({ "[Buffering...]", display_url }));
        std::this_thread::sleep_for(buffering_poll);
    }
}

void PlaybackEngine::read_stream_metadata(Channel& channel, SourceKind kind, std::string const& display_url)
{
    auto metadata = channel.metadata();
    m_bitrate = metadata.bitrate_kbps;
    std::string station;
    if (kind == SourceKind::HttpStream) {
        for (auto const& header : metadata.headers) {
            constexpr std::string_view name_key = "icy-name:";
            if (common::equals_ignoring_case(std::string_view(header).substr(0, name_key.size()), name_key))
                station = joined({ "(", std::string_view(header).substr(name_key.size()), ")" });
        }
    } else {
        station = joined({ "(", display_url, ")" });
    }
    {
        std::lock_guard lock(m_station_mutex);
        m_station = station;
    }
    if (kind == SourceKind::HttpStream) {
        // A stream without a title yet shows its station alone, never an older stream's title.
        auto title = title_from_metadata(metadata.title_packet).value_or("");
        if (!title.empty() || !station.empty())
            m_texts.post(m_window, joined({ title, station }));
    }
    channel.set_metadata_callback([this](std::string const& packet) { on_stream_title(packet); });
}

void PlaybackEngine::on_stream_title(std::string const& metadata)
{
    auto title = title_from_metadata(metadata);
    if (!title)
        return;
    std::string station;
    {
        std::lock_guard lock(m_station_mutex);
        station = m_station;
    }
    m_texts.post(m_window, joined({ *title, station }));
}

int PlaybackEngine::stop_locked()
{
    if (!m_source)
        return NothingToActOn;
    if (m_watchdog)
        m_watchdog->stop();
    return m_source->stop_channel();
}

int PlaybackEngine::pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_source)
        return NothingToActOn;
    return m_source->pause_toggle();
}

int PlaybackEngine::stop()
{
    std::lock_guard lock(m_mutex);
    return stop_locked();
}

int PlaybackEngine::seek(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    if (!m_source)
        return NothingToActOn;
    return m_source->seek_to(milliseconds);
}

void PlaybackEngine::on_watchdog_tick(std::uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    if (!m_watchdog || !m_watchdog->is_armed(generation))
        return;
    refresh_state();
    if (m_last_state != StateStopped)
        return; // playing, paused (a paused song never reports its end) or stalled
    platform::post_message(m_window, messages::EngineEndOfPlay, 1, 0);
    m_watchdog->stop();
}

} // namespace velmora::engine
