#pragma once
// The engine's current source: one object per source kind, holding at most one channel.
// StreamChannel serves local files and HTTP streams, WmaChannel Windows Media files and
// network streams, CdChannel audio CD tracks; they differ only in how they make a decoder.
// Every operation returns one of the engine's codes.

#include "engine/channel.h"
#include "engine/codes.h"

#include <atomic>
#include <memory>
#include <string>

namespace velmora::engine {

// What every channel is made with, taken from the engine.
struct ChannelEnvironment {
    bool initialized { false };
    int buffer_ms { 500 };
    int max_volume { 255 };
    SinkChoice sink;
};

struct OpenRequest {
    std::string location; // a path or a URL as the caller spelled it
    SourceKind kind { SourceKind::None };
    int volume { 0 };
    int pan { 0 };
    // For a stream opened off the caller's thread: set when the opening is abandoned.
    std::atomic<bool> const* cancel { nullptr };
};

// Makes the decoder the request's kind calls for and a channel over it, not yet playing. Any
// thread may call it; it touches no source. Network kinds block while connecting, until the
// request's cancel flag is set or the back end's time-outs pass.
std::expected<std::unique_ptr<Channel>, EngineError> open_channel(OpenRequest const&, ChannelEnvironment const&);

class SourceChannel {
public:
    virtual ~SourceChannel() = default;

    // Opening is two steps, so that a stream can be connected off the caller's thread. First
    // the source frees any channel and takes the request's volume and pan: -919 when a channel
    // of this kind may be made, -924 for a kind the class does not serve, or -925 - e. Then it
    // adopts the channel open_channel made.
    int make_ready(OpenRequest const&, ChannelEnvironment const&);
    void adopt(std::unique_ptr<Channel>, int max_volume);
    // -920 without a channel, else -919 with the channel gone.
    int free_channel();
    // -911 without a channel, else -919.
    int start_play();
    int start_stream() { return start_play(); }
    // Resumes a paused channel, pauses a playing one; -920 when it is neither.
    int pause_toggle();
    // Frees a playing or paused channel; a finished one is left alone.
    int stop_channel();
    int seek_to(int milliseconds);

    Channel* channel() const { return m_channel.get(); }
    int volume() const { return m_volume; }
    int pan() const { return m_pan; }
    void set_volume(int volume, int max_volume);
    void set_pan(int pan, int max_volume);

    bool effects_installed { false };
    int equalizer_applied { 0 }; // the enabled flag last applied to the channel

protected:
    virtual bool accepts(SourceKind) const = 0;

private:
    std::unique_ptr<Channel> m_channel;
    int m_volume { 0 };
    int m_pan { 0 };
};

// The class that serves the kind; null for SourceKind::None.
std::unique_ptr<SourceChannel> make_source_channel(SourceKind);

} // namespace velmora::engine
