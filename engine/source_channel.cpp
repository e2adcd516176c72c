/*
 * Turns an open request into a channel in two stages. First, open_decoder picks a decoder by
 * source kind and open_channel wraps it in a channel. Then a SourceChannel subclass chosen by
 * make_source_channel vets the kind in make_ready and takes ownership in adopt. The subclasses
 * differ only in the kinds accepts lets through. SourceChannel keeps volume and pan even without a
 * channel, so values taken before adopt become the channel's gain when it arrives. The playback
 * controls return NoChannel until then.
 */
#include "engine/source_channel.h"

#include "engine/backend.h"
#include "engine/cd_track.h"
#include "engine/file_decoders.h"

#include <algorithm>

namespace velmora::engine {
namespace {

class StreamChannel final : public SourceChannel {
    bool accepts(SourceKind kind) const override
    {
        return kind == SourceKind::FileStream || kind == SourceKind::HttpStream;
    }
};

class WmaChannel final : public SourceChannel {
    bool accepts(SourceKind kind) const override
    {
        return kind == SourceKind::WindowsMediaFile || kind == SourceKind::WindowsMediaStream;
    }
};

class CdChannel final : public SourceChannel {
    bool accepts(SourceKind kind) const override { return kind == SourceKind::CdTrack; }
};

std::expected<std::unique_ptr<Decoder>, EngineError> open_decoder(OpenRequest const& request)
{
    switch (request.kind) {
    case SourceKind::FileStream:
        return open_file_decoder(request.location);
    case SourceKind::HttpStream:
    case SourceKind::WindowsMediaStream:
        // Network kinds pass the caller's cancel flag on, so a blocking connect can be abandoned
        // from another thread.
        return open_backend_decoder({ .location = request.location, .network = true, .cancel = request.cancel });
    case SourceKind::WindowsMediaFile:
        // A Windows Media file is checked locally first, and that check's error is returned before
        // the back end is tried.
        if (auto checked = check_local_file(request.location); !checked)
            return std::unexpected(checked.error());
        return open_backend_decoder({ .location = request.location, .network = false });
    case SourceKind::CdTrack:
        return open_cd_decoder(request.location);
    case SourceKind::None:
        break;
    }
    // None, and any kind without a case, ends as a FileFormat error.
    return std::unexpected(EngineError::FileFormat);
}

} // namespace

std::unique_ptr<SourceChannel> make_source_channel(SourceKind kind)
{
    switch (kind) {
    case SourceKind::FileStream:
    case SourceKind::HttpStream:
        return std::make_unique<StreamChannel>();
    case SourceKind::WindowsMediaFile:
    case SourceKind::WindowsMediaStream:
        return std::make_unique<WmaChannel>();
    case SourceKind::CdTrack:
        return std::make_unique<CdChannel>();
    case SourceKind::None:
        break;
    }
    return nullptr;
}

std::expected<std::unique_ptr<Channel>, EngineError> open_channel(
    OpenRequest const& request, ChannelEnvironment const& environment)
{
    auto decoder = open_decoder(request);
    if (!decoder)
        return std::unexpected(decoder.error());
    return Channel::create(std::move(*decoder), { environment.buffer_ms, environment.sink });
}

int SourceChannel::make_ready(OpenRequest const& request, ChannelEnvironment const& environment)
{
    // The old channel is dropped before the kind is checked, so even a refused request leaves this
    // source without a channel.
    if (m_channel)
        free_channel();
    if (!accepts(request.kind))
        return UnsupportedKind;
    if (!environment.initialized)
        return result_code(EngineError::NotInitialized);
    // Volume and pan are stored while no channel exists yet; adopt applies them.
    set_volume(request.volume, environment.max_volume);
    set_pan(request.pan, environment.max_volume);
    return Success;
}

void SourceChannel::adopt(std::unique_ptr<Channel> channel, int max_volume)
{
    // The channel is dereferenced at once, so adopt must be given a non-null one.
    m_channel = std::move(channel);
    m_channel->set_gain(stereo_gain(m_volume, max_volume, m_pan));
}

int SourceChannel::free_channel()
{
    if (!m_channel)
        return NothingToActOn;
    m_channel.reset();
    // Clearing the flags keeps them from describing a channel that no longer exists.
    effects_installed = false;
    equalizer_applied = 0;
    return Success;
}

int SourceChannel::start_play()
{
    if (!m_channel)
        return NoChannel;
    m_channel->play();
    return Success;
}

int SourceChannel::pause_toggle()
{
    if (!m_channel)
        return NoChannel;
    // A paused channel resumes; otherwise pause decides, and a false result becomes
    // NothingToActOn.
    if (m_channel->activity() == Channel::Activity::Paused) {
        m_channel->play();
        return Success;
    }
    return m_channel->pause() ? Success : NothingToActOn;
}

int SourceChannel::stop_channel()
{
    if (!m_channel)
        return NoChannel;
    // A stalled stream counts as playing: Stop must end it, or it would start again when data
    // arrives.
    if (m_channel->activity() == Channel::Activity::Stopped)
        return Success;
    free_channel();
    return Success;
}

int SourceChannel::seek_to(int milliseconds)
{
    if (!m_channel)
        return NoChannel;
    if (milliseconds < 0)
        return result_code(EngineError::Position);
    // Milliseconds become frames at the channel's rate, multiplied in 64 bits: 1500 ms at 44100 Hz
    // gives 66150.
    auto frame = static_cast<std::int64_t>(milliseconds) * m_channel->format().sample_rate / 1000;
    auto sought = m_channel->seek(frame);
    return sought ? Success : result_code(sought.error());
}

void SourceChannel::set_volume(int volume, int max_volume)
{
    // With the default maximum of 255, a volume of 300 is stored as 255 and -5 as 0.
    m_volume = std::clamp(volume, 0, max_volume);
    if (m_channel)
        m_channel->set_gain(stereo_gain(m_volume, max_volume, m_pan));
}

void SourceChannel::set_pan(int pan, int max_volume)
{
    // Pan is clamped to -100..100 and then combined with the volume into one stereo gain.
    m_pan = std::clamp(pan, -100, 100);
    if (m_channel)
        m_channel->set_gain(stereo_gain(m_volume, max_volume, m_pan));
}

} // namespace velmora::engine
