/*
 * Implements the updater entry points on top of an injected file system, launcher and presenter.
 * run_updater takes the installation lock and recovers an interrupted update. It then lets
 * UpdateDecision judge the command, and either starts the main program directly or builds an
 * UpdateRun and hands it to the presenter, which blocks until the run closes. Exceptions from the
 * decision or the run become a traced code, and SelfUpdateNeeded still runs the progress window so
 * the updater library itself is replaced. run_execute only recovers, reloads the local version
 * record and starts the main program.
 */
#include "updater/updater.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "common/update_command.h"
#include "updater/headless_host.h"
#include "updater/main_program.h"
#include "updater/update_decision.h"
#include "updater/update_exception.h"
#include "updater/update_journal.h"

#include <exception>

namespace velmora::updater {

namespace {

// The values run_updater returns, which the exported RunUpdater passes back unchanged.
enum UpdaterResult : int {
    NotForUsOrFailed = 0,
    Updated = 1,
    UpToDate = 2,
    UpdaterUpdated = 3,
};

// Builds the run's setup from the updater setup and the decision's record, then blocks in the
// presenter until the run closes; result, when given, receives the run's outcome even after an
// abort.
RunEnding show_progress(UpdateDecision& decision, UpdaterSetup const& setup, UpdateRunResult* result)
{
    auto& manifest = decision.manifest();
    UpdateRunSetup run_setup {
        .files = setup.files,
        .notice = &setup.presenter->notice(),
        .post_update = {
            .program_directory = decision.record().directory,
            .library_directory = setup.library_directory,
            .launcher = setup.launcher,
            .import_registry = setup.import_registry,
        },
        .timing = setup.timing,
    };
    UpdateRun run(manifest.update_list(), manifest.information(), std::move(run_setup));
    auto const ending = setup.presenter->present(run);
    if (result)
        *result = run.result();
    return ending;
}

void trace_not_whole()
{
    common::trace("RunUpdater: an interrupted update could not be undone; no update is made until it is");
}

void trace_error(int code)
{
    // Codes without a line, such as 0, trace nothing here.
    auto const line = update_error_line(code);
    if (!line.empty())
        common::trace("%.*s", static_cast<int>(line.size()), line.data());
}

} // namespace

RunEnding HeadlessPresenter::present(UpdateRun& run)
{
    HeadlessHost host;
    return host.run(run);
}

int run_updater(std::string_view command, UpdaterSetup const& setup, UpdateRunResult* result)
{
    common::trace("RunUpdater==>");
    common::trace("%.*s", static_cast<int>(command.size()), command.data());
    // One updater at a time per installation; the one at work starts the main program. An
    // update a dead process left half done is put right before anything else is decided.
    auto const lock = InstallationLock::try_acquire(setup.program_directory);
    // Without the lock the main program is not started here, since the updater holding the lock
    // starts it.
    if (!lock) {
        common::trace("RunUpdater: another updater is at work in %s", setup.program_directory.c_str());
        return NotForUsOrFailed;
    }
    // Files an interrupted update took away that could not be put back live on only in their
    // backups, which the journal names: no new update may replace that journal.
    bool const installation_whole
        = recover_interrupted_update(*setup.files, setup.program_directory, *lock) != Recovery::Incomplete;
    UpdateDecision decision(setup.program_directory, setup.fetch_limits);
    auto& record = decision.record();
    auto& notice = setup.presenter->notice();
    int code = 0;
    try {
        switch (decision.decide(command)) {
        case Decision::NotForUs:
            return NotForUsOrFailed;
        case Decision::NoUpdateNeeded:
            reread_execute_file(record);
            start_main_program(record, *setup.launcher, notice);
            return UpToDate;
        case Decision::UpdateNeeded:
            break;
        }
        // Checked only after the decision, so a call that needs no update still starts the
        // program; a new update is refused, but the manifest is still released and the program
        // started.
        if (!installation_whole) {
            trace_not_whole();
            decision.manifest().release();
            start_main_program(record, *setup.launcher, notice);
            return NotForUsOrFailed;
        }
        // A list the policies emptied is an update that found nothing to replace.
        auto ending = RunEnding::Finished;
        if (decision.manifest().update_list().size() > 0)
            ending = show_progress(decision, setup, result);
        // Released whether the run finished or aborted, before the main program starts.
        decision.manifest().release();
        // An aborted run returns 0 and starts the main program without rereading the execute file
        // or writing the installation back.
        if (ending == RunEnding::Aborted) {
            start_main_program(record, *setup.launcher, notice);
            return NotForUsOrFailed;
        }
        reread_execute_file(record);
        write_back_installation(record);
        start_main_program(record, *setup.launcher, notice);
        return Updated;
    } catch (CUpdateException const& error) {
        code = error.code();
    } catch (std::exception const& error) {
        common::trace("RunUpdater: %s", error.what());
        code = -1;
    }
    trace_error(code);
    // A self-update arrives as an exception; with a whole installation the progress window still
    // runs over the manifest's list, and the main program is not started.
    if (code == SelfUpdateNeeded) {
        if (installation_whole) {
            show_progress(decision, setup, result);
            decision.manifest().release();
            return UpdaterUpdated;
        }
        // With an incomplete installation the self-update is skipped and the call falls through to
        // starting the main program and returning 0.
        trace_not_whole();
    }
    decision.manifest().release();
    start_main_program(record, *setup.launcher, notice);
    return NotForUsOrFailed;
}

int run_execute(int key, std::string_view text, UpdaterSetup const& setup)
{
    // Any other key is refused before anything is touched; the exported RunExecute checks it too.
    if (key != run_execute_key)
        return 0;
    // The text before "##" names the version file, so "X.dll##rest" gives "X.dll"; an empty prefix
    // falls back to the default name.
    auto const hashes = common::find_text(text, "##");
    std::string version_file_name(text.substr(0, hashes));
    if (version_file_name.empty()) {
        common::trace("### Default Version File Name(TQSVersion.dll) ###");
        version_file_name = common::default_version_file_name;
    }
    // Recovery is attempted only when no other updater holds the lock; either way the program is
    // started.
    if (auto const lock = InstallationLock::try_acquire(setup.program_directory))
        recover_interrupted_update(*setup.files, setup.program_directory, *lock);
    common::LocalVersionRecord record;
    common::load_local_version(record, setup.program_directory, version_file_name);
    reread_execute_file(record);
    start_main_program(record, *setup.launcher, setup.presenter->notice());
    return 1;
}

} // namespace velmora::updater
