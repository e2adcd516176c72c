#pragma once
// The player's hand-off to the updater at start. Without arguments the player asks the
// update-check library (verprobe.so) whether the update server publishes a newer version;
// if so it starts the updater program (Refitter, in the player's directory) and ends, so that
// its files are free to be replaced. The updater starts the player again with
// "Update Complete".
//
// Start-up calls run_update_hand_off after it owns the single-instance mutex and before any
// window exists; the GUI supplies the host (message box, mutex). It first puts right an update
// whose process died half-way (updater/update_journal.h), whatever the command line.

#include "updater/launcher.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::player {

inline constexpr std::string_view updater_program_name = "Refitter.exe"; // "Refitter" here
inline constexpr std::string_view update_check_library_name = "verprobe.dll"; // "verprobe.so"
inline constexpr std::string_view update_check_export = "Verprobe";
inline constexpr std::string_view hand_off_version_file = "Verstamp.dll";
inline constexpr std::string_view hand_off_identifier = "plovite Auto Updater";
inline constexpr std::string_view manifest_path = "/Velmora/Velmora.xml";
inline constexpr int launch_tail = 3;

inline constexpr std::string_view update_notice_text = "업데이트 사항이 있습니다. \r\n\r\n업데이트를 시작합니다.";
inline constexpr std::string_view update_notice_caption = "Velmora";

// Errors of the hand-off, each one integer code.
class CUpdaterException {
public:
    enum : int {
        UpdaterMissing = 234680, // the updater program is gone when it is to be started
        UpdaterNotStarted = 234681, // it could not be started
    };
    explicit CUpdaterException(int code)
        : m_code(code)
    { }
    int code() const { return m_code; }

private:
    int m_code;
};

// What the hand-off needs from the program's GUI.
class UpdateHandOffHost {
public:
    virtual ~UpdateHandOffHost() = default;
    // Asks the user with an information message box; true when it was answered OK.
    virtual bool confirm_update(std::string_view text, std::string_view caption) = 0;
    // Closes the single-instance mutex so that the updater and the player it restarts are not
    // taken for a second instance; returns the close result for the trace.
    virtual int close_single_instance_mutex() = 0;
    virtual bool desktop_session_present() { return updater::desktop_session_present(); }
};

struct HandOffSetup {
    std::filesystem::path player_directory;
    std::string manifest_url; // the update host + manifest_path
    updater::Launcher* launcher { nullptr };
    UpdateHandOffHost* host { nullptr };
};

enum class HandOff {
    Continue, // start normally
    Exit, // the updater runs; end the process at once
};

// The manifest URL: VELMORA_UPDATE_HOST (e.g. "http://updates.example.org") when set, else
// the host the build was configured with, followed by "/Velmora/Velmora.xml".
std::string default_manifest_url();

// manifest URL + "@@plovite Auto Updater##Verstamp.dll", or "" when the updater program is
// not in the player's directory.
std::string check_string(HandOffSetup const&);
// The same followed by "$$3": what the updater program is started with.
std::string launch_string(HandOffSetup const&);

// 2 for "Update Complete", 1 for any other command line (nothing is started); otherwise
// starts the updater and returns 3. Throws CUpdaterException.
int run_updater_launcher(std::string_view command_line, HandOffSetup const&);

// The whole hand-off of start-up.
HandOff run_update_hand_off(std::string_view command_line, HandOffSetup const&);

// Calls Verprobe of verprobe.so in the player's directory; 0 when the library or its export
// is missing.
int call_update_check(std::filesystem::path const& player_directory, std::string const& check);

} // namespace velmora::player
