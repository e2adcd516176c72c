#pragma once
// Where the program lives and where its writable files go.

#include <filesystem>

namespace velmora::common {

// The folder of the running executable (from /proc/self/exe), e.g. "/opt/velmora".
// VELMORA_PROGRAM_DIR overrides it (tests run deliverables from build/dist this way).
std::filesystem::path program_directory();

// The program directory with a trailing "/", as the player prefixes it to module names.
std::string program_directory_with_separator();

// Writable files (Info.ini, whotkey.ini, the registry store) live in the program directory
// when it is writable (a portable installation), else in $XDG_CONFIG_HOME/velmora/
// (~/.config/velmora/), which is created on demand. VELMORA_CONFIG_DIR overrides both.
std::filesystem::path config_directory();

// The user's configuration folder of the desktop: $XDG_CONFIG_HOME when it is an absolute path,
// else ~/.config (the temporary folder without a home). Not created here.
std::filesystem::path user_config_home();

// The user's data folder of the desktop: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share (the temporary folder without a home). Not created here.
std::filesystem::path user_data_home();

// Velmora's own data (the kept play list, the media library): user_data_home()/velmora.
std::filesystem::path data_directory();

} // namespace velmora::common
