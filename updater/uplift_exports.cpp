// The exports of the updater library, Uplift.so, called by the updater program. Nothing
// thrown inside crosses them.

#include "common/codepage.h"
#include "common/program_directory.h"
#include "common/registry.h"
#include "common/trace.h"
#include "updater/dialog/dialog_presenter.h"
#include "updater/server_version.h"
#include "updater/updater.h"

#include <dlfcn.h>
#include <exception>
#include <memory>

namespace {

using namespace velmora;

// Asks dladdr which loaded object holds this function's own address and takes that file's
// directory; if that fails it falls back to the program directory.
std::filesystem::path library_directory()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&library_directory), &info) && info.dli_fname)
        return std::filesystem::absolute(info.dli_fname).parent_path();
    return common::program_directory();
}

template<typename Work> int with_setup(Work work)
{
    // Everything the setup points at lives in this frame, so the setup is valid only during work;
    // any std::exception from building it or from work is traced and returned as 0.
    try {
        updater::DiskFileSystem files;
        updater::SystemLauncher launcher;
        std::unique_ptr<updater::ProgressPresenter> presenter;
        // The dialog is used only with a desktop session; otherwise progress runs headless and
        // notices go to the console.
        if (updater::desktop_session_present())
            presenter = std::make_unique<updater::DialogPresenter>();
        else
            presenter = std::make_unique<updater::HeadlessPresenter>();
        updater::UpdaterSetup const setup {
            .program_directory = common::program_directory(),
            .library_directory = library_directory(),
            .fetch_limits = {},
            .timing = {},
            .files = &files,
            .launcher = &launcher,
            .presenter = presenter.get(),
            .import_registry
            = [](std::filesystem::path const& file) { return common::RegistryStore().import_reg_file(file); },
        };
        return work(setup);
    } catch (std::exception const& error) {
        common::trace("Uplift: %s", error.what());
        return 0;
    }
}

} // namespace

extern "C" [[gnu::visibility("default")]] int RunUpdater(char const* command)
{
    // A null command is passed on as an empty one.
    return with_setup(
        [&](updater::UpdaterSetup const& setup) { return updater::run_updater(command ? command : "", setup); });
}

extern "C" [[gnu::visibility("default")]] int RunExecute(int key, char const* text)
{
    // The key is checked before any setup is built, so a wrong key returns 0 at once.
    if (key != updater::run_execute_key)
        return 0;
    return with_setup(
        [&](updater::UpdaterSetup const& setup) { return updater::run_execute(key, text ? text : "", setup); });
}

extern "C" [[gnu::visibility("default")]] int GetServerVersion(char const* url, char* buffer)
{
    if (!url || !buffer)
        return 0;
    try {
        auto const text = updater::server_version_text(url);
        if (!text)
            return 0;
        // The text is cut to server_version_buffer_size to fit the caller's buffer; 1 means a
        // version text was found and copied.
        common::copy_cut(buffer, updater::server_version_buffer_size, *text);
        return 1;
    } catch (std::exception const&) {
        return 0;
    }
}
