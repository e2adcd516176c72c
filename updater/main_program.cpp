/*
 * Steps around the main program once files are replaced: reloading its name from the version file,
 * launching it, and writing the language and program name back.
 */
#include "updater/main_program.h"

#include "common/local_version.h"
#include "common/profile.h"
#include "common/trace.h"

namespace velmora::updater {

void reread_execute_file(common::LocalVersionRecord& record)
{
    common::trace("실행파일을 로드합니다.");
    // The current execute_file is passed as the default, so a missing Run entry leaves it
    // unchanged.
    record.execute_file = common::get_profile_string("EXCUTE", "Run", record.execute_file, record.version_file());
    common::trace("LoadExecuteFile(%s)\r\n", record.execute_file.c_str());
}

bool start_main_program(common::LocalVersionRecord const& record, Launcher& launcher, UserNotice& notice)
{
    common::trace("###ExecuteFileName 을 실행합니다==>");
    common::trace("%s", record.execute_file.c_str());
    auto const program = record.execute_path();
    std::error_code error;
    if (record.execute_file.empty() || !std::filesystem::is_regular_file(program, error))
        notice.show_message("cannot Run " + record.execute_file);
    // Starts in the installation's directory with update_complete_argument as its only argument. A
    // launch failure is shown to the user and returns false.
    if (launcher.start_program(program, { std::string(update_complete_argument) }, record.directory))
        return true;
    notice.show_message("Run MainProgram Fail");
    return false;
}

void write_back_installation(common::LocalVersionRecord const& record)
{
    common::trace("언어를 기록합니다.");
    common::trace("실행파일을 기록합니다..");
    // A failed write is only traced; the caller is not told.
    if (!common::write_local_version_entries(record.version_file(), record.language_identifier, record.execute_file))
        common::trace("%s 을 기록하지 못했습니다..", record.version_file().c_str());
}

} // namespace velmora::updater
