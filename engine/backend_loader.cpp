// Finds and loads the FFmpeg back end beside the engine library, once per process.

#include "common/program_directory.h"
#include "engine/backend.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <vector>

namespace velmora::engine {
namespace {

// The folder of the module holding this code: TQSPlayer.so in the program directory.
std::filesystem::path own_directory()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&own_directory), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

BackendOpenFunction load_backend()
{
    // The module stays loaded for the life of the process: decoders it made may outlive any
    // one channel, and FFmpeg does not expect to be unloaded.
    std::vector<std::filesystem::path> candidates { own_directory() / backend_module_name };
    // Tests and tools that link the engine's parts directly find it in the program directory.
    candidates.push_back(common::program_directory() / backend_module_name);
    for (auto const& candidate : candidates) {
        if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* symbol = dlsym(handle, backend_open_export))
                return reinterpret_cast<BackendOpenFunction>(symbol);
            dlclose(handle);
        }
    }
    return nullptr;
}

} // namespace

std::expected<std::unique_ptr<Decoder>, EngineError> open_backend_decoder(BackendRequest const& request)
{
    static std::once_flag loaded;
    static BackendOpenFunction open = nullptr;
    std::call_once(loaded, [] { open = load_backend(); });
    if (open == nullptr)
        return std::unexpected(EngineError::BackendMissing);
    int error = static_cast<int>(EngineError::Decode);
    std::unique_ptr<Decoder> decoder(open(&request, &error));
    if (!decoder)
        return std::unexpected(static_cast<EngineError>(error));
    return decoder;
}

} // namespace velmora::engine
