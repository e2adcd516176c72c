#include "updater/launcher.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <unistd.h>

namespace velmora::updater {

namespace {

// posix_spawn reports a failed exec as its result (glibc spawns with vfork semantics), so a
// missing or non-executable program is an error here, not a child that exits at once.
bool spawn_detached(std::string const& program, std::vector<std::string> const& arguments,
    std::filesystem::path const& working_directory, bool search_path)
{
    std::vector<char*> argv;
    std::string program_name = program;
    argv.push_back(program_name.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child changes into the working directory before exec.
    if (!working_directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());
    // It inherits nothing but the standard streams, and drops the rest before we go on: a
    // descriptor closed only on exec would keep the installation's lock (update_journal.h)
    // for a moment after we released it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t child = 0;
    int const result = search_path ? posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ)
                                   : posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child runs in its own session; the updater and the player end soon after starting
    // it, and init reaps it then.
    return result == 0;
}

} // namespace

bool SystemLauncher::start_program(std::filesystem::path const& program, std::vector<std::string> const& arguments,
    std::filesystem::path const& working_directory)
{
    return spawn_detached(program.string(), arguments, working_directory, false);
}

bool SystemLauncher::open_document(
    std::filesystem::path const& document, std::filesystem::path const& working_directory)
{
    return spawn_detached("xdg-open", { document.string() }, working_directory, true);
}

bool desktop_session_present()
{
    for (char const* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        char const* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace velmora::updater
