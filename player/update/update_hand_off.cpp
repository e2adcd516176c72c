/*
 * Decides at start-up whether the player keeps running or hands over to the updater.
 * run_update_hand_off first lets the update journal repair a half-done update. With an empty
 * command line it then checks that the updater program exists, asks the update-check library, and
 * may ask the user. run_updater_launcher then either classifies a non-empty command line or starts
 * the updater. Starting the updater, or failing to find or start it, ends in release_and_exit,
 * which closes the single-instance mutex before the process is told to exit.
 */
#include "player/update/update_hand_off.h"

#include "common/trace.h"
#include "platform/core/module.h"
#include "updater/update_journal.h"

#include <cstdlib>

#ifndef VELMORA_UPDATE_HOST
#define VELMORA_UPDATE_HOST "http://127.0.0.1:8390"
#endif

namespace velmora::player {

namespace {

// The values run_updater_launcher returns; only UpdaterStarted makes the hand-off end the process.
enum LauncherResult : int {
    OtherCommandLine = 1,
    UpdateCompleted = 2,
    UpdaterStarted = 3,
};

std::filesystem::path updater_program(HandOffSetup const& setup)
{
    return setup.player_directory / platform::module_file_name(updater_program_name);
}

bool updater_present(HandOffSetup const& setup)
{
    // The error_code overload keeps an unreadable directory from throwing; any such error counts
    // as the updater being absent.
    std::error_code error;
    return std::filesystem::is_regular_file(updater_program(setup), error);
}

std::string command_string(HandOffSetup const& setup)
{
    return setup.manifest_url + "@@" + std::string(hand_off_identifier) + "##" + std::string(hand_off_version_file);
}

HandOff release_and_exit(HandOffSetup const& setup)
{
    // Every Exit result passes through here, so the mutex is closed even when the updater could
    // not be found or started.
    int const closed = setup.host->close_single_instance_mutex();
    common::trace("----------- UninitMutex() ---------- ::: %d\r\n", closed);
    return HandOff::Exit;
}

} // namespace

std::string default_manifest_url()
{
    char const* host = std::getenv("VELMORA_UPDATE_HOST");
    std::string url = host && *host ? host : VELMORA_UPDATE_HOST;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + std::string(manifest_path);
}

std::string check_string(HandOffSetup const& setup)
{
    // An empty result tells run_update_hand_off there is nothing to check, so no library is loaded
    // when the updater is absent.
    return updater_present(setup) ? command_string(setup) : std::string();
}

std::string launch_string(HandOffSetup const& setup)
{
    return command_string(setup) + "$$" + std::to_string(launch_tail);
}

int call_update_check(std::filesystem::path const& player_directory, std::string const& check)
{
    auto module = platform::Module::load(player_directory / platform::module_file_name(update_check_library_name));
    if (!module)
        return 0;
    // The module is a local, so the library stays loaded only for this one call through the
    // export.
    auto* verprobe = module->function<int(char const*)>(std::string(update_check_export).c_str());
    return verprobe ? verprobe(check.c_str()) : 0;
}

int run_updater_launcher(std::string_view command_line, HandOffSetup const& setup)
{
    // A non-empty command line never starts the updater: only an exact "Update Complete" means a
    // finished update, and anything else is passed through.
    if (!command_line.empty())
        return command_line == "Update Complete" ? UpdateCompleted : OtherCommandLine;
    if (!updater_present(setup))
        throw CUpdaterException(CUpdaterException::UpdaterMissing);
    // The updater runs in the player's directory with the launch string as its only argument.
    if (!setup.launcher->start_program(updater_program(setup), { launch_string(setup) }, setup.player_directory))
        throw CUpdaterException(CUpdaterException::UpdaterNotStarted);
    return UpdaterStarted;
}

HandOff run_update_hand_off(std::string_view command_line, HandOffSetup const& setup)
{
    // An update a dead updater left half done is put right before the player uses its files;
    // the updater program itself may be among them.
    if (updater::recover_installation(setup.player_directory) == updater::Recovery::Recovered)
        common::trace("---- Update: an interrupted update was put right ---- \r\n");
    // Only a plain start checks for updates; a start with any argument goes straight to
    // run_updater_launcher, which then starts nothing.
    if (command_line.empty()) {
        auto const check = check_string(setup);
        if (check.empty())
            return HandOff::Continue;
        // Only a check result of exactly 1 leads to an update; 0 from a missing library or export,
        // or any other value, continues start-up.
        if (call_update_check(setup.player_directory, check) != 1)
            return HandOff::Continue;
        // Without a desktop session the update starts without asking; with one, declining the
        // message box continues start-up.
        if (setup.host->desktop_session_present()
            && !setup.host->confirm_update(update_notice_text, update_notice_caption))
            return HandOff::Continue;
    }
    common::trace("---- Update ---- \r\n");
    try {
        if (run_updater_launcher(command_line, setup) == UpdaterStarted) {
            common::trace("UPDATER_UPDATE_NEED \r\n");
            return release_and_exit(setup);
        }
        common::trace("UPDATER_UPDATE_COMPLETE \r\n");
        return HandOff::Continue;
    } catch (CUpdaterException const& error) {
        common::trace("UPDATER - Exception \r\n");
        // A missing or unstartable updater still ends the process with the mutex released; any
        // other code continues start-up.
        if (error.code() == CUpdaterException::UpdaterMissing || error.code() == CUpdaterException::UpdaterNotStarted)
            return release_and_exit(setup);
        return HandOff::Continue;
    }
}

} // namespace velmora::player
