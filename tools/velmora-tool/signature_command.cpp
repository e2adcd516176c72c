// velmora-tool signature [--md5|--sha1] FILE: the signature text of a whole file, through
// tonesig.so as the player loads it.

#include "common/program_directory.h"
#include "platform/core/module.h"
#include "signature/tonesig.h"
#include "tools/velmora-tool/command.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace velmora::tool {
namespace {

// The same text serves the usage errors and the registration below, so the two cannot disagree.
constexpr char signature_usage[] = "signature [--md5|--sha1] FILE";

int run_signature(std::span<char const* const> arguments)
{
    // MD5 is the default. When both flags are given, the last one wins.
    int algorithm = signature::AlgorithmMd5;
    char const* path = nullptr;
    // The first argument not starting with "--" is the path. A second such argument, or any
    // unknown "--" option, is a usage error. data() is a NUL-terminated argv string here.
    for (std::string_view argument : arguments) {
        if (argument == "--md5")
            algorithm = signature::AlgorithmMd5;
        else if (argument == "--sha1")
            algorithm = signature::AlgorithmSha1;
        else if (path == nullptr && !argument.starts_with("--"))
            path = argument.data();
        else
            return usage_error(signature_usage);
    }
    if (path == nullptr)
        return usage_error(signature_usage);

    auto module = platform::Module::load(common::program_directory() / "tonesig.so");
    if (!module) {
        std::fprintf(stderr, "velmora-tool: %s\n", module.error().c_str());
        return 1;
    }
    auto get_tonesig2 = module->function<GetTonesig2Function>("GetTonesig2");
    std::array<char, 1024> output {};
    // A missing export counts as a failure, as does any result other than 1. The buffer is
    // zero-filled and its full size is passed.
    if (get_tonesig2 == nullptr || get_tonesig2(path, algorithm, output.data(), static_cast<int>(output.size())) != 1) {
        std::fprintf(stderr, "velmora-tool: no signature for %s (unreadable%s)\n", path,
            algorithm == signature::AlgorithmMd5 ? " or empty" : "");
        return 1;
    }
    std::printf("%s\n", output.data());
    return 0;
}

} // namespace

VELMORA_TOOL_COMMAND(
    signature, signature_usage, "MD5 (default) or SHA-1 signature text of a file, by tonesig.so", run_signature);

} // namespace velmora::tool
