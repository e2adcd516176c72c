// velmora-tool song-signature FILE: the song signature the player sends to the lyrics
// service (MD5 of the first 512 KiB of audio data, after an ID3v2 tag for ".mp3").

#include "common/program_directory.h"
#include "platform/core/module.h"
#include "player/service/song_signature.h"
#include "tools/velmora-tool/command.h"

#include <cstdio>

namespace velmora::tool {
namespace {

constexpr char song_signature_usage[] = "song-signature FILE";

int run_song_signature(std::span<char const* const> arguments)
{
    if (arguments.size() != 1)
        return usage_error(song_signature_usage);
    std::filesystem::path const path = arguments[0];
    auto module = platform::Module::load(common::program_directory() / "tonesig.so");
    if (!module) {
        std::fprintf(stderr, "velmora-tool: %s\n", module.error().c_str());
        return 1;
    }
    auto const block = service::read_signature_block(path);
    if (!block) {
        std::fprintf(stderr, "velmora-tool: %s\n", block.error().c_str());
        return 1;
    }
    auto const signature = service::song_signature(path, module->function<GetTonesig3Function>("GetTonesig3"));
    std::printf("block start %llu\nblock size %zu\n",
        static_cast<unsigned long long>(service::signature_block_start(path)), block->size());
    if (!signature) {
        std::printf("no signature\n");
        return 1;
    }
    std::printf("signature %s\n", signature->c_str());
    return 0;
}

} // namespace

// The name has a dash, which the registration macro's identifier cannot carry.
static CommandRegistrar const song_signature_command { Command { "song-signature", song_signature_usage,
    "the song signature sent to the lyrics service (first 512 KiB of audio)", run_song_signature } };

} // namespace velmora::tool
