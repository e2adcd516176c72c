#pragma once
// The main program of the installation ("EXCUTE"/"Run" of the local version file), started by
// the updater with the single argument "Update Complete" when it is done.

#include "common/local_version_record.h"
#include "updater/launcher.h"
#include "updater/user_notice.h"

#include <string_view>

namespace velmora::updater {

inline constexpr std::string_view update_complete_argument = "Update Complete";

// Reads "EXCUTE"/"Run" again (an update may have renamed the program), keeping the current
// name when the entry is missing.
void reread_execute_file(common::LocalVersionRecord&);

// Starts directory/execute file with "Update Complete" in the program directory. A missing
// program is reported ("cannot Run <name>") and tried anyway; a failed start is reported
// ("Run MainProgram Fail"). False when it did not start.
bool start_main_program(common::LocalVersionRecord const&, Launcher&, UserNotice&);

// Writes the language identifier and the execute file back into the local version file, so
// that an update that replaced the file keeps the installation's language and program.
void write_back_installation(common::LocalVersionRecord const&);

} // namespace velmora::updater
