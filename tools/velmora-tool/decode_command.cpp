// velmora-tool decode SRC OUT.wav: the engine's batch service, the first 30 seconds of a song
// as a WAV file, called through TQSPlayer.so's GetRaw as any client would.

#include "common/codepage.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/engine_library.h"

#include <cstdio>

namespace velmora::tool {
namespace {

constexpr char const* usage = "decode SRC OUT.wav";

int run_decode(std::span<char const* const> arguments)
{
    if (arguments.size() != 2)
        return usage_error(usage);
    auto engine = EngineLibrary::load();
    if (!engine) {
        std::fprintf(stderr, "velmora-tool: %s\n", engine.error().c_str());
        return 1;
    }
    // The engine takes paths as the player names them, in the active code page.
    auto const source = common::from_fs_path(arguments[0]);
    auto const output = common::from_fs_path(arguments[1]);
    if (engine->function<engine::exports::GetRawFunction>("GetRaw")(source.c_str(), output.c_str()) != 1) {
        std::fprintf(stderr,
            "velmora-tool: %s was not decoded (it cannot be opened or decoded, lasts 27 seconds or less, or %s cannot "
            "be "
            "written)\n",
            arguments[0], arguments[1]);
        return 1;
    }
    return 0;
}

} // namespace
} // namespace velmora::tool

VELMORA_TOOL_COMMAND(decode, "decode SRC OUT.wav", "writes the first 30 seconds of a song as WAV (the engine's GetRaw)",
    velmora::tool::run_decode);
