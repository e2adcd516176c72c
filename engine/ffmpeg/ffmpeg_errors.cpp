/*
 * Translates FFmpeg errors into the engine's codes and splits ICY header text into entries.
 * engine_error chooses by the error number and uses network and deadline_passed for the cases
 * whose meaning depends on the source, such as a missing file on disk versus an unreachable host.
 * icy_header_entries walks the text line by line and builds one string per line that has a colon.
 */
#include "engine/ffmpeg/ffmpeg_decoder.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace velmora::engine::ffmpeg {

EngineError engine_error(int averror, bool network, bool deadline_passed)
{
    switch (averror) {
    case AVERROR(ECONNREFUSED):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH):
    case AVERROR(ECONNRESET):
        return EngineError::Connect;
    case AVERROR(ETIMEDOUT):
        return EngineError::Timeout;
    case AVERROR_EXIT:
        // AVERROR_EXIT comes from the interrupt callback; only the deadline tells a timeout from a
        // stop through interrupt().
        return deadline_passed ? EngineError::Timeout : EngineError::Network;
    case AVERROR(ENOENT):
    case AVERROR(EACCES):
    case AVERROR(EISDIR):
        return network ? EngineError::Connect : EngineError::FileOpen;
    case AVERROR(ENOMEM):
        return EngineError::OutOfMemory;
    case AVERROR_HTTP_BAD_REQUEST:
    case AVERROR_HTTP_UNAUTHORIZED:
    case AVERROR_HTTP_FORBIDDEN:
    case AVERROR_HTTP_NOT_FOUND:
    case AVERROR_HTTP_OTHER_4XX:
    case AVERROR_HTTP_SERVER_ERROR:
        return EngineError::HttpStatus;
    case AVERROR_PROTOCOL_NOT_FOUND:
        return EngineError::InvalidAddress;
    case AVERROR_INVALIDDATA:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
        return network ? EngineError::NotAudio : EngineError::FileFormat;
    case AVERROR_DECODER_NOT_FOUND:
        return EngineError::Codec;
    case AVERROR(EIO):
        // FFmpeg reports a host name that does not resolve as an I/O error.
        return network ? EngineError::Connect : EngineError::DamagedData;
    default:
        // Unlisted errors count as network failures for streams and as decoding failures for
        // files.
        return network ? EngineError::Network : EngineError::Decode;
    }
}

// "icy-name: Station\r" becomes "icy-name:Station": leading blanks and trailing carriage returns
// or spaces leave the value, the key keeps its case, and lines without a colon are skipped.
std::vector<std::string> icy_header_entries(std::string_view text)
{
    std::vector<std::string> entries;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // A last line without a newline is still taken, after which the text is empty.
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        auto value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.remove_suffix(1);
        entries.push_back(std::string(line.substr(0, colon)) + ":" + std::string(value));
    }
    return entries;
}

} // namespace velmora::engine::ffmpeg
