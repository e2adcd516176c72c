#pragma once
// The engine's fixed numbers. Result codes, the failure table and play states cross the C
// interface and are shared with every layer (common/engine_codes.h); the source kinds are the
// engine's own.

#include "common/engine_codes.h"

namespace velmora::engine {

using namespace engine_codes;

// What a path or URL names; decides which source class serves it.
enum class SourceKind : int {
    None = 300,
    FileStream = 310, // .wav .aif .aiff .mp3 .mp2 .mp1 .ogg
    HttpStream = 311, // http://, https://
    WindowsMediaFile = 320, // .wma
    WindowsMediaStream = 321, // mms:// mmst:// rtsp://
    CdTrack = 350, // .cda
};

} // namespace velmora::engine
