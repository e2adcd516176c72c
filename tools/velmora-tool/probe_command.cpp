// velmora-tool probe FILE: plays a song muted for a moment through TQSPlayer.so and prints what
// the engine reports about it.

#include "engine/source_kind.h"
#include "platform/core/message_loop.h"
#include "platform/core/window.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/engine_library.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace velmora::tool {
namespace {

constexpr char const* usage = "probe FILE|URL";

// Any kind not listed, including None, prints as "unsupported", so the printed name never comes
// out empty.
char const* kind_name(engine::SourceKind kind)
{
    switch (kind) {
    case engine::SourceKind::FileStream:
        return "file stream";
    case engine::SourceKind::HttpStream:
        return "HTTP stream";
    case engine::SourceKind::WindowsMediaFile:
        return "Windows Media file";
    case engine::SourceKind::WindowsMediaStream:
        return "Windows Media stream";
    case engine::SourceKind::CdTrack:
        return "CD track";
    case engine::SourceKind::None:
        break;
    }
    return "unsupported";
}

char const* decoder_name(std::uint32_t channel_type)
{
    // The index is the channel type from the fourth word of GetPlayInfo; for example, 4 prints
    // "MPEG layer 3".
    static constexpr std::array<char const*, 12> names { "unknown", "PCM (WAV, AIFF)", "MPEG layer 1", "MPEG layer 2",
        "MPEG layer 3", "Ogg Vorbis", "Windows Media (FFmpeg)", "CD audio", "network stream (FFmpeg)", "FLAC", "Opus",
        "AAC (FFmpeg)" };
    // Any type of 12 or more reads as "unknown" instead of going past the table.
    return channel_type < names.size() ? names[channel_type] : names[0];
}

int run_probe(std::span<char const* const> arguments)
{
    if (arguments.size() != 1)
        return usage_error(usage);
    std::string source = arguments[0];
    auto engine = EngineLibrary::load();
    if (!engine) {
        std::fprintf(stderr, "velmora-tool: %s\n", engine.error().c_str());
        return 1;
    }
    auto window
        = platform::create_window({ .class_name = "VelmoraProbe", .caption = "velmora-tool probe", .handler = {} });
    // The text is tried as a URL first; only if it is none of those is it classified by its path,
    // so a local file name never shadows a URL.
    auto kind = engine::kind_from_url_text(source);
    if (kind == engine::SourceKind::None)
        kind = engine::kind_from_path(source);
    // This is the same start routine the play command uses. On failure the message comes from
    // describe_result, so engine codes are shown as words.
    int started = start_playback(*engine, window, source, 0);
    if (started != engine::Success) {
        std::fprintf(stderr, "velmora-tool: cannot play %s: %s\n", source.c_str(), describe_result(started).c_str());
        engine->function<engine::exports::ReleaseFunction>("Release")();
        return 1;
    }
    // A moment of playback, so the rate and the stream's own announcements are known.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // GetPlayInfo fills six words; only index 3, the channel type, is printed here.
    std::array<std::uint32_t, 6> info {};
    engine->function<engine::exports::GetPlayInfoFunction>("GetPlayInfo")(info.data());
    std::printf("kind         %d (%s)\n", static_cast<int>(kind), kind_name(kind));
    std::printf("decoder      %s\n", decoder_name(info[3]));
    // Each remaining field is asked of the engine separately and printed as returned, in
    // milliseconds, hertz, channel count and kbps.
    std::printf("total        %d ms\n", engine->call("GetTotalPlayTime"));
    std::printf("sample rate  %d Hz\n", engine->call("GetSampleRate"));
    std::printf("channels     %d\n", engine->call("GetStereo"));
    std::printf("bitrate      %d kbps\n", engine->call("GetBitrate"));
    // Playback is stopped and the engine released before the window it was started on is
    // destroyed, the same order the play command keeps.
    engine->call("Stop");
    engine->function<engine::exports::ReleaseFunction>("Release")();
    platform::destroy_window(window);
    return 0;
}

} // namespace
} // namespace velmora::tool

VELMORA_TOOL_COMMAND(probe, "probe FILE|URL", "plays a song muted for a moment and prints what the engine reports",
    velmora::tool::run_probe);
