#pragma once
// The FFmpeg back end: a module of the engine (TQSPlayerFFmpeg.so beside TQSPlayer.so) that
// decodes Windows Media files and network streams. It is loaded on the first source that needs
// it, so a user who only plays local MP3s never pays FFmpeg's start-up cost (135 libraries,
// about 28 MB resident).

#include "engine/decoder.h"

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <string>

namespace velmora::engine {

struct BackendRequest {
    std::string location; // a file path or a URL ("http://", "https://", "mms://", "mmst://", "rtsp://")
    bool network { false };
    // Connecting, the server's answer and the first audio must arrive within this time.
    std::chrono::milliseconds open_timeout { 5000 };
    // A read that gets no data for this long fails, so a stalled server ends the stream.
    std::chrono::milliseconds read_timeout { 10000 };
    // Set by the caller's thread to abandon the opening (a new song was chosen meanwhile): the
    // open gives up within FFmpeg's polling interval. Read only while opening, so it need not
    // outlive the open call.
    std::atomic<bool> const* cancel { nullptr };
};

// Loads the back end if needed and opens the source. BackendMissing when the module is absent.
std::expected<std::unique_ptr<Decoder>, EngineError> open_backend_decoder(BackendRequest const&);

// The back end's one export: returns a new decoder, or null with *error set.
using BackendOpenFunction = Decoder* (*)(BackendRequest const*, int* error);
inline constexpr char const* backend_module_name = "TQSPlayerFFmpeg.so";
inline constexpr char const* backend_open_export = "velmora_engine_backend_open";

} // namespace velmora::engine
