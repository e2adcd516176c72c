/*
 * Decodes through FFmpeg: open sets up FFmpeg once per process, then open_input opens the
 * container (trying each MMS variant in turn, or first opening its own HTTP connection so the MIME
 * type can be checked) and open_codec picks the best audio stream and builds a resampler to
 * interleaved float of at most two channels. read hands out samples from m_pending and calls
 * decode_more when it runs dry; decode_more pulls packets, refreshes the title of network sources
 * and, after a seek, drops samples ahead of the target. Blocking calls are bounded by m_deadline,
 * which start_deadline resets before each open, packet read and seek, and by m_interrupted, both
 * polled by interrupt_callback.
 */
#include "engine/ffmpeg/ffmpeg_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velmora::engine::ffmpeg {
namespace {

// Monotonic clock in nanoseconds, the unit m_deadline is kept in; steady_clock does not jump when
// the wall clock is changed.
std::int64_t steady_nanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// FFmpeg has no "mms://" protocol of its own: MMS over HTTP is tried first, then over TCP.
std::vector<std::string> addresses_to_try(std::string const& location)
{
    if (location.starts_with("mms://"))
        return { "mmsh://" + location.substr(6), "mmst://" + location.substr(6) };
    // Any other address is tried once, exactly as given.
    return { location };
}

// Reads an AVOption as text from object or one of its children; a null object, a missing option or
// a failed read all give an empty string. av_opt_get allocates the text, so it is copied and then
// freed here.
std::string option_text(void* object, char const* name)
{
    std::uint8_t* value = nullptr;
    if (object == nullptr || av_opt_get(object, name, AV_OPT_SEARCH_CHILDREN, &value) < 0 || value == nullptr)
        return {};
    std::string text(reinterpret_cast<char*>(value));
    av_free(value);
    return text;
}

} // namespace

FfmpegDecoder::FfmpegDecoder(BackendRequest const& request)
    : m_request(request)
    , m_network(request.network)
{ }

// Each FFmpeg free function accepts null, so a decoder whose open failed halfway is torn down the
// same way. m_io is closed on its own because AVFMT_FLAG_CUSTOM_IO keeps avformat_close_input from
// closing it.
FfmpegDecoder::~FfmpegDecoder()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    swr_free(&m_resampler);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_context);
    avio_closep(&m_io);
}

// FFmpeg polls this during blocking I/O; a nonzero result makes the call give up with
// AVERROR_EXIT, which engine_error turns into Timeout or Network depending on whether the deadline
// had passed.
int FfmpegDecoder::interrupt_callback(void* opaque)
{
    auto* self = static_cast<FfmpegDecoder*>(opaque);
    return self->m_interrupted || steady_nanoseconds() > self->m_deadline ? 1 : 0;
}

// Must run before each blocking call: a stale deadline would make the callback cut the next call
// short at once.
void FfmpegDecoder::start_deadline(std::chrono::milliseconds timeout)
{
    m_deadline = steady_nanoseconds() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
}

std::expected<std::unique_ptr<FfmpegDecoder>, EngineError> FfmpegDecoder::open(BackendRequest const& request)
{
    static std::once_flag initialized;
    // The once_flag keeps the global setup to one run even when decoders open on different
    // threads; avformat_network_init is what network protocols need.
    std::call_once(initialized, [] {
        // The engine reports failures by its codes; FFmpeg's chatter would only reach stderr.
        av_log_set_level(AV_LOG_QUIET);
        avformat_network_init();
    });
    // Not make_unique, because the constructor is private. On any failure below, the unique_ptr
    // destroys the half-built decoder.
    std::unique_ptr<FfmpegDecoder> decoder(new FfmpegDecoder(request));
    if (auto opened = decoder->open_input(); !opened)
        return std::unexpected(opened.error());
    // open_codec reads the m_context that open_input filled, so the order is fixed.
    if (auto opened = decoder->open_codec(); !opened)
        return std::unexpected(opened.error());
    return decoder;
}

// Opens the HTTP connection with the same interrupt callback and options the demuxer would use, so
// the response can be rejected before any probing; on success the demuxer reads through m_io.
std::expected<void, EngineError> FfmpegDecoder::connect_http(std::string const& address, AVDictionary** options)
{
    AVIOInterruptCB interrupt { &FfmpegDecoder::interrupt_callback, this };
    int status = avio_open2(&m_io, address.c_str(), AVIO_FLAG_READ, &interrupt, options);
    if (status < 0)
        return std::unexpected(engine_error(status, true, steady_nanoseconds() > m_deadline));
    // A web page (an error page, a station's home page) is no stream.
    if (option_text(m_io, "mime_type").starts_with("text/"))
        return std::unexpected(EngineError::NotAudio);
    // With AVFMT_FLAG_CUSTOM_IO the demuxer never closes m_io; the destructor does.
    m_context->pb = m_io;
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO;
    return {};
}

std::expected<void, EngineError> FfmpegDecoder::open_input()
{
    int status = AVERROR_PROTOCOL_NOT_FOUND;
    // HTTP addresses go through connect_http and are tried only once.
    bool http = m_request.location.starts_with("http://") || m_request.location.starts_with("https://");
    for (auto const& address : addresses_to_try(m_request.location)) {
        // A fresh context per attempt, since a failed avformat_open_input frees the previous one.
        m_context = avformat_alloc_context();
        if (m_context == nullptr)
            return std::unexpected(EngineError::OutOfMemory);
        m_context->interrupt_callback = { &FfmpegDecoder::interrupt_callback, this };
        AVDictionary* options = nullptr;
        if (m_network) {
            av_dict_set(&options, "user_agent", "Velmora/1.0", 0);
            av_dict_set(&options, "icy", "1", 0);
            // rw_timeout is in microseconds: a read timeout of 5000 ms becomes 5000000. icy=1 asks
            // the server for in-band title metadata.
            av_dict_set_int(&options, "rw_timeout", std::chrono::microseconds(m_request.read_timeout).count(), 0);
            // Enough to recognise the stream; the rest arrives while buffering.
            m_context->probesize = 65536;
            // 65536 bytes of probing and 1000000 microseconds (one second) of analysis.
            m_context->max_analyze_duration = 1'000'000;
        }
        // Each attempt gets the full open timeout, so the MMS-over-TCP attempt is not starved by
        // the HTTP one.
        start_deadline(m_request.open_timeout);
        if (http) {
            auto connected = connect_http(address, &options);
            if (!connected) {
                av_dict_free(&options);
                return connected;
            }
        }
        // For HTTP the options were already handed to connect_http, so none are passed again.
        status = avformat_open_input(&m_context, address.c_str(), nullptr, http ? nullptr : &options);
        av_dict_free(&options);
        if (status >= 0)
            break; // avformat_open_input frees the context when it fails
        // An interrupt or an HTTP failure ends the attempts; a failed mmsh address goes on to its
        // mmst form.
        if (m_interrupted || http)
            break;
    }
    if (status < 0)
        return std::unexpected(engine_error(status, m_network, steady_nanoseconds() > m_deadline));
    // The deadline is not restarted here: recognising the stream shares the open timeout with the
    // connection.
    status = avformat_find_stream_info(m_context, nullptr);
    // A server that stops sending while the stream is being recognised has missed its deadline
    // even when what arrived was enough.
    if (status < 0 || steady_nanoseconds() > m_deadline)
        return std::unexpected(
            engine_error(status < 0 ? status : AVERROR_EXIT, m_network, steady_nanoseconds() > m_deadline));
    return {};
}

std::expected<void, EngineError> FfmpegDecoder::open_codec()
{
    AVCodec const* codec = nullptr;
    // Returns the stream index or an error; AVERROR_DECODER_NOT_FOUND means an audio stream exists
    // but nothing can decode it.
    m_stream = av_find_best_stream(m_context, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_stream < 0)
        return std::unexpected(m_stream == AVERROR_DECODER_NOT_FOUND ? EngineError::Codec
                : m_network                                          ? EngineError::NotAudio
                                                                     : EngineError::FileFormat);
    AVStream* stream = m_context->streams[m_stream];
    m_codec = avcodec_alloc_context3(codec);
    if (m_codec == nullptr || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0)
        return std::unexpected(EngineError::OutOfMemory);
    if (avcodec_open2(m_codec, codec, nullptr) < 0)
        return std::unexpected(EngineError::Codec);
    // A zero rate or channel count would leave the resampler and the frame arithmetic without a
    // format.
    if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
        return std::unexpected(EngineError::DamagedData);

    AVChannelLayout input_layout {};
    // An unspecified order gets the default layout for its channel count, so swresample knows
    // which channels to fold.
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input_layout, m_codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&input_layout, &m_codec->ch_layout);
    // Sources with more than two channels are folded to stereo by swresample; mono stays mono.
    int channels = std::min(m_codec->ch_layout.nb_channels, 2);
    AVChannelLayout output_layout {};
    av_channel_layout_default(&output_layout, channels);
    // Input and output rates are the same: only sample format and layout change.
    int status = swr_alloc_set_opts2(&m_resampler, &output_layout, AV_SAMPLE_FMT_FLT, m_codec->sample_rate,
        &input_layout, m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr);
    // The resampler keeps its own copies of the layouts, so these can be released now.
    av_channel_layout_uninit(&input_layout);
    av_channel_layout_uninit(&output_layout);
    if (status < 0 || swr_init(m_resampler) < 0)
        return std::unexpected(EngineError::SampleFormat);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_packet == nullptr || m_frame == nullptr)
        return std::unexpected(EngineError::OutOfMemory);

    m_format = { m_codec->sample_rate, channels, 0 };
    // An MP4 (M4A) file or raw AAC is told apart from Windows Media by what FFmpeg found.
    std::string_view container = m_context->iformat != nullptr ? m_context->iformat->name : "";
    if (m_network)
        m_codec_kind = Codec::NetworkStream;
    else if (container.find("mp4") != std::string_view::npos || container == "aac")
        m_codec_kind = Codec::Aac;
    bool seekable = m_context->pb != nullptr && (m_context->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
    // A network source is live when its I/O cannot seek or it has no positive duration; files
    // never are.
    m_live = m_network && (!seekable || m_context->duration == AV_NOPTS_VALUE || m_context->duration <= 0);
    if (!m_live && m_context->duration != AV_NOPTS_VALUE && m_context->duration > 0)
        m_length = av_rescale(m_context->duration, m_format.sample_rate, AV_TIME_BASE);
    if (!m_network && m_context->pb != nullptr) {
        // avio_size is negative when the size is unknown, and then no size is reported.
        if (auto size = avio_size(m_context->pb); size > 0)
            m_source_bytes = size;
    }
    read_stream_headers();
    // A network source sets m_first_timestamp on its first read instead.
    if (!m_network) {
        // The first frame tells where sample 0 lies; it stays pending for the first read.
        if (auto primed = decode_more(); !primed)
            return std::unexpected(primed.error());
    }
    return {};
}

void FfmpegDecoder::read_stream_headers()
{
    // Stream bitrate first, then the container's, both in bits per second: 128000 becomes 128
    // kbps.
    std::int64_t bit_rate = m_context->streams[m_stream]->codecpar->bit_rate;
    if (bit_rate <= 0)
        bit_rate = m_context->bit_rate;
    m_metadata.bitrate_kbps = bit_rate > 0 ? static_cast<int>(bit_rate / 1000) : 0;
    if (!m_network)
        return;
    m_metadata.headers = icy_header_entries(option_text(m_context->pb, "icy_metadata_headers"));
    for (auto const& header : m_metadata.headers) {
        // Entries look like "icy-br:128"; the length test makes sure a value follows the prefix,
        // which is matched without regard to case, and it overrides the bitrate found above.
        if (header.size() > 7 && strncasecmp(header.c_str(), "icy-br:", 7) == 0)
            m_metadata.bitrate_kbps = std::atoi(header.c_str() + 7);
    }
    // Picks up a title that arrived with the headers.
    refresh_title();
}

void FfmpegDecoder::refresh_title()
{
    // Called after every packet read on network sources; revision rises only when the text differs
    // from the last one, so a title repeated in every packet counts once.
    std::string packet = option_text(m_context->pb, "icy_metadata_packet");
    // Windows Media streams announce a new title through the container's metadata instead.
    if (packet.empty() && (m_context->event_flags & AVFMT_EVENT_FLAG_METADATA_UPDATED) != 0) {
        // Cleared so the same update is not taken again on the next packet.
        m_context->event_flags &= ~AVFMT_EVENT_FLAG_METADATA_UPDATED;
        if (AVDictionaryEntry* title = av_dict_get(m_context->metadata, "title", nullptr, 0))
            packet = std::string("Caption : ") + title->value;
    }
    if (!packet.empty() && packet != m_metadata.title_packet) {
        m_metadata.title_packet = packet;
        ++m_metadata.revision;
    }
}

std::expected<bool, EngineError> FfmpegDecoder::decode_more()
{
    // Drains decoded frames first, reads packets only when the decoder answers EAGAIN, and once
    // input ended sends a null packet so the codec gives up its buffered frames until it reports
    // AVERROR_EOF.
    while (true) {
        int status = avcodec_receive_frame(m_codec, m_frame);
        if (status == 0) {
            // An upper bound on output for this frame plus what the resampler holds; the buffer is
            // shrunk afterwards to what swr_convert actually wrote.
            int capacity = swr_get_out_samples(m_resampler, m_frame->nb_samples);
            m_pending.resize(static_cast<std::size_t>(std::max(capacity, 0) * m_format.channels));
            auto* out = reinterpret_cast<std::uint8_t*>(m_pending.data());
            int converted = swr_convert(m_resampler, &out, capacity,
                const_cast<std::uint8_t const**>(m_frame->extended_data), m_frame->nb_samples);
            m_pending.resize(static_cast<std::size_t>(std::max(converted, 0) * m_format.channels));
            m_pending_offset = 0;
            auto timestamp = m_frame->best_effort_timestamp;
            if (!m_first_timestamp_known && timestamp != AV_NOPTS_VALUE) {
                m_first_timestamp = timestamp;
                m_first_timestamp_known = true;
            }
            if (m_skip_to >= 0 && timestamp != AV_NOPTS_VALUE) {
                // Sample-accurate seeking: the container seeks to a packet before the target.
                AVStream* stream = m_context->streams[m_stream];
                // Start of the frame in samples since sample 0: with time base 1/1000 at 44100 Hz,
                // a timestamp 1000 past the first gives 44100.
                std::int64_t first = av_rescale_q(
                    timestamp - m_first_timestamp, stream->time_base, AVRational { 1, m_format.sample_rate });
                // Windows Media counts time in milliseconds, coarser than a sample; its frames
                // all hold the same number of samples, so the true start is the nearest
                // multiple of that.
                bool coarse = av_rescale_q(1, stream->time_base, AVRational { 1, m_format.sample_rate }) > 1;
                if (coarse && m_frame->nb_samples > 0)
                    first = (first + m_frame->nb_samples / 2) / m_frame->nb_samples * m_frame->nb_samples;
                // Target 44200 and frame start 44100 drop 100 frames, so the offset is 200 floats
                // in stereo; the clamp keeps the drop within the converted frame.
                std::int64_t drop = std::clamp<std::int64_t>(m_skip_to - first, 0, converted);
                m_pending_offset = static_cast<std::size_t>(drop * m_format.channels);
                // Skipping stops at the frame that reaches past the target; a frame wholly before
                // it is dropped entirely.
                if (first + converted > m_skip_to)
                    m_skip_to = -1;
            }
            av_frame_unref(m_frame);
            // A frame dropped whole, or one that converted to nothing, leaves nothing pending, so
            // the loop goes on to the next.
            if (m_pending_offset < m_pending.size())
                return true;
            continue;
        }
        if (status == AVERROR_EOF)
            return false;
        if (status != AVERROR(EAGAIN))
            return std::unexpected(EngineError::Decode);
        if (m_input_ended) {
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // Each packet read gets a fresh read timeout, so a stalled server ends this read rather
        // than the whole stream.
        start_deadline(m_request.read_timeout);
        status = av_read_frame(m_context, m_packet);
        if (m_network)
            refresh_title();
        // For files, any read error other than an interrupt ends the input and what was decoded
        // still plays; for network sources only AVERROR_EOF does, and other errors are reported.
        if (status == AVERROR_EOF || (status < 0 && !m_network && status != AVERROR_EXIT)) {
            m_input_ended = true;
            continue;
        }
        if (status < 0)
            return std::unexpected(engine_error(status, m_network, steady_nanoseconds() > m_deadline));
        // Packets of other streams are discarded unread.
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec, m_packet); // a damaged packet is skipped
        av_packet_unref(m_packet);
    }
}

std::expected<std::size_t, EngineError> FfmpegDecoder::read(std::span<float> output)
{
    auto channels = static_cast<std::size_t>(m_format.channels);
    // output.size() counts floats: 4096 floats in stereo ask for 2048 frames. A count short of
    // that means the end of the stream.
    std::size_t wanted = output.size() / channels;
    std::size_t filled = 0;
    while (filled < wanted) {
        if (m_pending_offset >= m_pending.size()) {
            auto more = decode_more();
            if (!more)
                return filled > 0 ? std::expected<std::size_t, EngineError>(filled) : std::unexpected(more.error());
            if (!*more)
                break;
        }
        std::size_t take = std::min(wanted - filled, (m_pending.size() - m_pending_offset) / channels);
        std::copy_n(m_pending.data() + m_pending_offset, take * channels, output.data() + filled * channels);
        m_pending_offset += take * channels;
        filled += take;
    }
    return filled;
}

// frame counts samples from m_first_timestamp: frame 44100 at 44100 Hz with time base 1/1000 gives
// a timestamp 1000 past it.
std::expected<void, EngineError> FfmpegDecoder::seek(std::int64_t frame)
{
    if (m_live)
        return std::unexpected(EngineError::NotSeekable);
    AVStream* stream = m_context->streams[m_stream];
    std::int64_t timestamp
        = m_first_timestamp + av_rescale_q(frame, AVRational { 1, m_format.sample_rate }, stream->time_base);
    start_deadline(m_request.read_timeout);
    // AVSEEK_FLAG_BACKWARD lands at or before the target; decode_more then drops the surplus
    // through m_skip_to.
    if (av_seek_frame(m_context, m_stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return std::unexpected(EngineError::Position);
    // Frames decoded before the seek must not be handed out, and m_input_ended is cleared because
    // a seek back from the end makes packets available again.
    avcodec_flush_buffers(m_codec);
    m_pending.clear();
    m_pending_offset = 0;
    m_input_ended = false;
    m_skip_to = frame;
    return {};
}

} // namespace velmora::engine::ffmpeg
