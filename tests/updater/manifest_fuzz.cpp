// Manifests from an update server are untrusted: every reading of one must end in a result or
// an update error, never a crash.

#include "updater/file_policy.h"
#include "updater/update_exception.h"
#include "updater/update_manifest.h"
#include "updater/update_paths.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace velmora::updater;
    std::string_view const xml(reinterpret_cast<char const*>(data), size);
    UpdateManifest manifest;
    try {
        manifest.load_text(xml);
        (void)manifest.self_updater();
        manifest.read_last_version();
    } catch (CUpdateException const&) { }
    if (manifest.is_loaded() && manifest.build_update_list("KOREAN")) {
        // Targets only ever resolve below the base directory.
        for (auto const& entry : manifest.update_list().entries) {
            auto const resolved = resolve_target("/nonexistent/velmora", entry.target.value_or(""));
            if (resolved && !resolved->string().starts_with("/nonexistent/velmora/"))
                __builtin_trap();
        }
        (void)temporary_paths(manifest.update_list());
    }
    return 0;
}
