// The engine's life cycle, opening sources and the transport (play, pause, stop, seek).

#include "engine/playback_engine.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "engine/source_kind.h"

#include <algorithm>
#include <chrono>
#include <system_error>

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
    m_streams_begun = 0;
    if (!m_watchdog)
        m_watchdog
            = std::make_unique<EndOfPlayWatchdog>([this](std::uint64_t generation) { on_watchdog_tick(generation); });
    m_initialized = true;
    return Success;
}

void PlaybackEngine::release()
{
    end_opening();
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
    if (m_connecting) {
        m_last_state = StateStalled; // a stream waiting for its connection and first data
        return;
    }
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

// Everything an open does before the channel is made: what plays stops, a source of another
// kind is given up, and the source checks that it can serve the request.
int PlaybackEngine::prepare_source(OpenRequest const& request)
{
    refresh_state();
    if (m_last_state != StateOther && m_last_state != StateStopped && m_last_state != StateStalled)
        stop_locked();
    abandon_opening();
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
    return m_source->make_ready(request, environment());
}

int PlaybackEngine::open_source(OpenRequest const& request)
{
    if (int ready = prepare_source(request); ready != Success)
        return ready;
    auto channel = open_channel(request, environment());
    if (!channel)
        return result_code(channel.error());
    m_source->adopt(std::move(*channel), m_max_volume);
    m_sample_rate = m_source->channel()->format().sample_rate;
    return Success;
}

int PlaybackEngine::play(char const* path, int volume, int pan)
{
    if (path == nullptr)
        return NullArgument;
    // A stream still connecting gives way, and is gone before a file takes the output.
    end_opening();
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

// Returns at once: the connection, the buffering wait and the start run on an opener thread,
// which posts the outcome (EngineStreamOpened) to the window. Only what can be told without the
// network (no address, an unsupported scheme, no Initialize) is returned here.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
// GCC 12 at -O3 takes the request's address for uninitialised on the exception path of its
// construction, a false warning that GCC 13 no longer gives.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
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
    std::lock_guard lock(m_mutex);
    StreamRequest request { { address, kind, volume, pan }, environment(), url, 0 };
    if (int ready = prepare_source(request.open); ready != Success)
        return ready;
    request.number = m_streams_begun + 1;
    try {
        m_opener = std::make_unique<StreamOpener>(
            [this, request](StreamOpener const& opener) { open_stream(opener, request); }, std::move(m_opener));
    } catch (std::system_error const&) {
        return result_code(EngineError::Thread);
    }
    m_streams_begun = request.number;
    m_connecting = true;
    return Success;
}
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic pop
#endif

void PlaybackEngine::abandon_opening()
{
    if (m_opener)
        m_opener->cancel();
    m_connecting = false;
}

void PlaybackEngine::end_opening()
{
    std::unique_ptr<StreamOpener> opener;
    {
        std::lock_guard lock(m_mutex);
        abandon_opening();
        opener = std::move(m_opener);
    }
    opener.reset(); // joined outside the lock: its work takes the lock to hand over
}

void PlaybackEngine::open_stream(StreamOpener const& opener, StreamRequest const& request)
{
    auto open = request.open;
    open.cancel = opener.cancel_flag();
    auto channel = open_channel(open, request.environment);
    if (channel)
        buffer_stream(opener, **channel, request.display_url);
    // A channel nobody wants any more is freed here, on the opener's thread.
    finish_opening(opener, request, std::move(channel)).reset();
}

void PlaybackEngine::buffer_stream(StreamOpener const& opener, Channel& channel, std::string const& display_url)
{
    auto give_up = std::chrono::steady_clock::now() + buffering_bound;
    while (true) {
        int fill = channel.buffer_fill_percent();
        if (fill < 0 || fill > buffered_enough_percent || std::chrono::steady_clock::now() >= give_up)
            return;
        {
            // Under the lock, so no progress of an abandoned stream follows PlayUrl or Stop.
            std::lock_guard lock(m_mutex);
            if (opener.cancelled())
                return;
            m_texts.post(m_window, joined({ "[Buffering...]", display_url }));
        }
        if (!opener.wait_for(buffering_poll))
            return;
    }
}

std::unique_ptr<Channel> PlaybackEngine::finish_opening(StreamOpener const& opener, StreamRequest const& request,
    std::expected<std::unique_ptr<Channel>, EngineError> opened)
{
    std::lock_guard lock(m_mutex);
    // Every change of source cancels the opening first, so a wanted one still has its source.
    if (opener.cancelled() || !m_source)
        return opened ? std::move(*opened) : nullptr;
    m_connecting = false;
    auto const number = static_cast<platform::LParam>(request.number);
    if (!opened) {
        // The source keeps no channel, as after any failed open.
        platform::post_message(m_window, messages::EngineStreamOpened,
            static_cast<platform::WParam>(static_cast<platform::LParam>(result_code(opened.error()))), number);
        return nullptr;
    }
    m_source->adopt(std::move(*opened), m_max_volume);
    auto& channel = *m_source->channel();
    m_sample_rate = channel.format().sample_rate;
    auto first_text = read_stream_metadata(channel, request.open.kind, request.display_url);
    apply_equalizer();
    int started = m_source->start_stream();
    if (m_watchdog)
        m_watchdog->start();
    // The outcome first: the player starts the song's displays on it, then takes the title.
    platform::post_message(m_window, messages::EngineStreamOpened,
        static_cast<platform::WParam>(static_cast<platform::LParam>(started)), number);
    if (first_text)
        m_texts.post(m_window, *first_text);
    return nullptr;
}

std::optional<std::string> PlaybackEngine::read_stream_metadata(
    Channel& channel, SourceKind kind, std::string const& display_url)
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
    channel.set_metadata_callback([this](std::string const& packet) { on_stream_title(packet); });
    if (kind != SourceKind::HttpStream)
        return std::nullopt;
    // A stream without a title yet shows its station alone, never an older stream's title.
    auto title = title_from_metadata(metadata.title_packet).value_or("");
    if (title.empty() && station.empty())
        return std::nullopt;
    return joined({ title, station });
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
    if (m_connecting) {
        abandon_opening(); // the source stays without a channel, as after a stop
        return Success;
    }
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
