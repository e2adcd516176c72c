#pragma once
// What the updater library's exports do, with every outside party passed in so that tests can
// run real updates into a temporary installation.
//
// run_updater results: 0 not for us, or an update error (the main program is still started);
// 1 the update ran (the progress window was shown and closed); 2 no update needed; 3 the
// updater library itself was updated (the main program is not started: the updater program
// runs again with the new library).

#include "updater/file_system.h"
#include "updater/http_transfer.h"
#include "updater/launcher.h"
#include "updater/update_run.h"
#include "updater/user_notice.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace velmora::updater {

// Shows the progress of an update run: the dialog on a desktop, a plain loop without one.
class ProgressPresenter {
public:
    virtual ~ProgressPresenter() = default;
    virtual RunEnding present(UpdateRun&) = 0;
    virtual UserNotice& notice() = 0;
};

class HeadlessPresenter final : public ProgressPresenter {
public:
    RunEnding present(UpdateRun&) override;
    UserNotice& notice() override { return m_notice; }

private:
    ConsoleNotice m_notice;
};

struct UpdaterSetup {
    std::filesystem::path program_directory; // the installation: where the updater program runs
    std::filesystem::path library_directory; // where the updater library lies
    FetchLimits fetch_limits;
    UpdateTiming timing;
    FileSystem* files { nullptr };
    Launcher* launcher { nullptr };
    ProgressPresenter* presenter { nullptr };
    std::function<int(std::filesystem::path const&)> import_registry;
};

inline constexpr int run_execute_key = -2222;

int run_updater(std::string_view command, UpdaterSetup const&, UpdateRunResult* result = nullptr);
int run_execute(int key, std::string_view text, UpdaterSetup const&);

} // namespace velmora::updater
