/*
 * Runs the whole player process: informational options are answered and end it at once, then it
 * claims the single-instance mutex or hands the arguments to the running instance, runs the update
 * hand-off, builds the PlayerFrame and drives its message loop until shut-down. The mutex lives in
 * an optional that run_player and HandOffHost share by reference, so the hand-off can release it
 * before an updater takes over and run_player releases it last. The traces numbered 1 to 7 mark
 * each stage that was reached.
 */
#include "player/app/application.h"

#include "common/codepage.h"
#include "common/program_directory.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "platform/core/message_loop.h"
#include "platform/core/shared_memory.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/gui_session.h"
#include "player/app/informational_options.h"
#include "player/app/player_frame.h"
#include "player/app/second_instance.h"
#include "player/app/session_end.h"
#include "player/update/update_hand_off.h"
#include "updater/launcher.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace velmora::app {

namespace {

// A command line equal to this text names no song, so run_player leaves pending_song unset for it.
constexpr std::string_view update_complete = "Update Complete";

// The hand-off's message box and the mutex it releases before the updater starts.
class HandOffHost final : public player::UpdateHandOffHost {
public:
    explicit HandOffHost(std::optional<platform::NamedMutex>& mutex)
        : m_mutex(mutex)
    { }
    // True only when the message box returns IdOk; any other answer declines the update.
    bool confirm_update(std::string_view text, std::string_view caption) override
    {
        return platform::message_box(0, text, caption, platform::MbOk | platform::MbIconInformation) == platform::IdOk;
    }
    // Resetting the shared optional releases the mutex, so a later start is no longer a second
    // instance. The result is 1 when a mutex was held and 0 when it was already gone, so a second
    // call returns 0.
    int close_single_instance_mutex() override
    {
        bool const held = m_mutex.has_value();
        m_mutex.reset();
        common::trace("----------- UninitMutex() ---------- ::: %d\r\n", held ? 1 : 0);
        return held ? 1 : 0;
    }

private:
    // Refers to run_player's optional; run_player's own reset later does nothing when this host
    // has already emptied it.
    std::optional<platform::NamedMutex>& m_mutex;
};

// Joins with single spaces and no quoting: {"a b", "c"} gives "a b c", so argument boundaries are
// lost; an empty list gives "".
std::string joined(std::vector<std::string> const& arguments)
{
    std::string line;
    for (auto const& argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

// A file named at the first start waits in the panel host block for the play list, when it
// is a song file of a kind the player knows by its extension.
std::optional<std::string> pending_song(std::vector<std::string> const& arguments)
{
    // A file whose format is Unknown is dropped, as is no file at all.
    auto file = command_line_file(arguments);
    if (!file || common::format_of(*file) == common::SongFormat::Unknown)
        return std::nullopt;
    return file;
}

// Read only for the start-up trace; the count starts at the steady clock's own epoch.
long long milliseconds_since_boot()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int run_player(std::vector<std::string> const& arguments)
{
    // Answered options end the process before any mutex, window or trace.
    if (auto const answered = answer_informational_option(arguments, stdout))
        return *answered;
    common::trace(".....(%lld)\r\n", milliseconds_since_boot());

    auto claimed = platform::NamedMutex::create(player_mutex_name);
    // A failed create is treated like an existing mutex, so this start never runs a second player;
    // the second instance's result maps to exit code 0 or 1.
    if (!claimed || claimed->existed_before()) {
        if (!claimed)
            common::trace("----------- CreateMutex() FAIL---------- ::: %s\r\n", claimed.error().c_str());
        return run_second_instance(arguments) == 0 ? 0 : 1;
    }
    // Moved into an optional so that HandOffHost can release it and run_player can tell whether it
    // still holds it.
    std::optional<platform::NamedMutex> mutex(std::move(*claimed));
    common::trace("----------- CreateMutex() SUCCESS---------- ::: %d\r\n", 1);
    // Before any thread starts, so that only the watcher takes the session's signals.
    block_session_signals();

    // Without a display the player still plays, in windows nobody sees.
    if (!updater::desktop_session_present()) {
        std::fprintf(stderr, "velmora: no display; playing without a window (end it with Ctrl+C)\n");
        // Set before the GuiSession below is made.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    platform::GuiSession gui;
    common::trace("----------- 1 ----------\r\n");

    auto const program_directory = common::program_directory();
    std::string const command_line = joined(arguments);
    updater::SystemLauncher launcher;
    HandOffHost host(mutex);
    player::HandOffSetup const setup { program_directory, player::default_manifest_url(), &launcher, &host };
    // Exit ends the process with 0 before any settings or window; the mutex may already have been
    // released through host.
    if (player::run_update_hand_off(command_line, setup) == player::HandOff::Exit)
        return 0;
    common::trace("----------- 2 ----------\r\n");

    // The block's name is replaced only by a variable that is set and not empty.
    FrameSetup frame_setup { .program_directory = program_directory, .files = settings::SettingsFiles::open() };
    // Another name for the shared song block lets tests run side by side.
    if (char const* block = std::getenv("VELMORA_SHARED_BLOCK"); block && *block)
        frame_setup.publication_name = block;
    // An empty command line or the update text leaves pending_song empty.
    if (!command_line.empty() && command_line != update_complete)
        frame_setup.pending_song = pending_song(arguments);
    PlayerFrame frame(std::move(frame_setup));
    common::trace("----------- 3 ----------\r\n");
    // A failed start returns 1; the mutex is released as the optional goes out of scope.
    if (!frame.start())
        return 1;
    common::trace("----------- 4 ----------\r\n");
    int exit_code = 0;
    {
        // The watcher lives only for the loop and is gone before shut_down runs.
        SessionEndWatcher session_end(frame.main_window());
        exit_code = platform::run_message_loop(
            [&frame](platform::Message const& message) { return frame.translate(message); });
    }
    common::trace("----------- 5 ----------\r\n");
    frame.shut_down();
    common::trace("----------- 6 ----------\r\n");
    // Released only after shut_down, so a start during shut-down still goes the second-instance
    // way.
    mutex.reset();
    common::trace("----------- UninitMutex() ---------- ::: %d\r\n", 1);
    common::trace("----------- 7 ----------\r\n");
    return exit_code;
}

} // namespace velmora::app
