#pragma once
// Starting programs and opening documents for the updater and the player's update hand-off.

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::updater {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts program with the arguments in working_directory, detached from the caller (it
    // keeps running after the caller ends). False when it cannot be started.
    virtual bool start_program(std::filesystem::path const& program, std::vector<std::string> const& arguments,
        std::filesystem::path const& working_directory)
        = 0;
    // Opens a document with the desktop's preferred application (xdg-open).
    virtual bool open_document(std::filesystem::path const& document, std::filesystem::path const& working_directory)
        = 0;
};

class SystemLauncher final : public Launcher {
public:
    bool start_program(std::filesystem::path const& program, std::vector<std::string> const& arguments,
        std::filesystem::path const& working_directory) override;
    bool open_document(std::filesystem::path const& document, std::filesystem::path const& working_directory) override;
};

// True when a desktop session is there to show windows and message boxes in: an X11 or
// Wayland display, or a Qt platform chosen explicitly (QT_QPA_PLATFORM).
bool desktop_session_present();

} // namespace velmora::updater
