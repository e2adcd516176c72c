#pragma once
// The FFmpeg back end's decoder: Windows Media files and network streams (HTTP with ICY
// metadata, MMS, RTSP), converted to interleaved float at the source's rate, folded to stereo.
//
// Every blocking FFmpeg call runs against a deadline (the request's open or read timeout) and
// the interrupt flag, so a dead or stalled server ends the call in bounded time.

#include "engine/backend.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace velmora::engine::ffmpeg {

// Maps an FFmpeg error number to the engine's table; network tells a stream from a file.
EngineError engine_error(int averror, bool network, bool deadline_passed);

// Splits FFmpeg's ICY header text ("icy-name: Station\nicy-br: 128\n") into "icy-name:Station"
// entries, the form the engine reads.
std::vector<std::string> icy_header_entries(std::string_view text);

class FfmpegDecoder final : public Decoder {
public:
    static std::expected<std::unique_ptr<FfmpegDecoder>, EngineError> open(BackendRequest const&);
    ~FfmpegDecoder() override;

    AudioFormat format() const override { return m_format; }
    Codec codec() const override { return m_codec_kind; }
    std::optional<std::int64_t> length() const override { return m_length; }
    std::optional<std::int64_t> source_bytes() const override { return m_source_bytes; }
    std::expected<std::size_t, EngineError> read(std::span<float> output) override;
    std::expected<void, EngineError> seek(std::int64_t frame) override;
    bool is_live() const override { return m_live; }
    StreamMetadata metadata() const override { return m_metadata; }
    void interrupt() override { m_interrupted = true; }

private:
    explicit FfmpegDecoder(BackendRequest const&);
    std::expected<void, EngineError> open_input();
    std::expected<void, EngineError> connect_http(std::string const& address, AVDictionary** options);
    std::expected<void, EngineError> open_codec();
    void read_stream_headers();
    void refresh_title();
    // Decodes the next frame into m_pending; false at the end, an error when reading failed.
    std::expected<bool, EngineError> decode_more();
    void start_deadline(std::chrono::milliseconds);
    static int interrupt_callback(void*);

    BackendRequest m_request;
    bool m_network;
    Codec m_codec_kind { Codec::WindowsMedia };
    AVFormatContext* m_context { nullptr };
    AVIOContext* m_io { nullptr }; // our own connection for HTTP, so its answer can be checked first
    AVCodecContext* m_codec { nullptr };
    SwrContext* m_resampler { nullptr };
    AVPacket* m_packet { nullptr };
    AVFrame* m_frame { nullptr };
    int m_stream { -1 };
    AudioFormat m_format;
    std::optional<std::int64_t> m_length;
    std::optional<std::int64_t> m_source_bytes;
    bool m_live { false };
    bool m_input_ended { false };
    std::vector<float> m_pending; // converted frames not yet handed out
    std::size_t m_pending_offset { 0 };
    std::int64_t m_skip_to { -1 }; // after a seek: drop decoded frames before this one
    // The timestamp of the first decoded frame: sample 0 of the source. Codecs with a start-up
    // delay begin later than the stream's start time, so decoded frames are counted from here.
    std::int64_t m_first_timestamp { 0 };
    bool m_first_timestamp_known { false };
    StreamMetadata m_metadata;
    std::atomic<bool> m_interrupted { false };
    std::atomic<std::int64_t> m_deadline { 0 }; // steady-clock nanoseconds
};

} // namespace velmora::engine::ffmpeg
