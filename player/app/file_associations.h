#pragma once
// The player's file types handed to the installation module (AppBinder.so) at the end of its
// start-up: Initialize with the player's key and program, one item per type, then the desktop
// entry (CreateEachTavioKey), the default applications (ChangeRegAll, which changes them only
// when the user asked) and IsInstalled; when something was written the desktop's cache of
// entries is refreshed. A missing module or export skips its call.

#include "player/binding/companion_bindings.h"
#include "player/controller/player_ports.h"

#include <filesystem>

namespace velmora::app {

struct AssociatedType {
    char const* extension;
    int icon;
};

inline constexpr AssociatedType associated_types[]
    = { { "mp3", 2 }, { "ogg", 3 }, { "wma", 4 }, { "wav", 5 }, { "cda", 6 } };

struct AssociationResult {
    int defaults { 0 }; // ChangeRegAll: 1 when the defaults asked for are in place (or none were)
    int installed { 0 }; // IsInstalled: 1 when everything was already in place
};

// make_default: the user asked for Velmora as the default player of these types now
// ("velmora --associate").
AssociationResult register_file_associations(binding::InstallationBinding&,
    std::filesystem::path const& program_directory, bool make_default, controller::ProgramLauncher*);

// "velmora --associate": the module is loaded, the types registered with make_default, and the
// outcome printed. The exit status: 0 when the module did its work.
int associate_from_command_line(std::filesystem::path const& program_directory);

} // namespace velmora::app
