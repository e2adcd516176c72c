#pragma once
// While an update replaces files it keeps a journal in the installation, so that a run the
// process could not finish (killed, crashed, the machine went down) is undone by the next
// program of the installation that starts: the updater (RunUpdater, RunExecute) or the player.
// What the disk holds in each phase of the journal:
//
//   BackingUp  the targets are untouched; "<target>.lfbak" copies are being made
//   Replacing  every installed target has its backup; targets are being deleted and the
//              downloads moved onto them
//   Committed  every download is in place; the backups are being removed
//
// Recovering BackingUp or Replacing puts every installed target back from its backup (a
// symbolic link as a link), removes the targets that were new and the folders made for them;
// recovering Committed only removes what is left over. The installation ends as it was before
// the run or fully updated, never mixed.
//
// The installation's lock (a lock on its folder, dropped when the process ends, however it
// ends) keeps a second updater, and a recovery, away from a run that is under way.

#include "common/unique_fd.h"
#include "updater/file_system.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::updater {

std::filesystem::path journal_path(std::filesystem::path const& directory);

struct UpdateJournal {
    enum class Phase {
        BackingUp,
        Replacing,
        Committed,
    };
    struct Target {
        std::filesystem::path path;
        bool installed { false }; // it existed before the run, so it has a backup
    };

    Phase phase { Phase::BackingUp };
    std::vector<Target> targets;
    std::vector<std::filesystem::path> downloads;
    // Folders missing before the run that new targets need, deepest first: made while
    // replacing, removed again (when empty) when the run is undone.
    std::vector<std::filesystem::path> folders;

    // One line per item, paths with "%", control bytes and DEL escaped as %XX.
    std::string text() const;
    static std::optional<UpdateJournal> parse(std::string_view);
};

class InstallationLock {
public:
    // nullopt when another process holds the installation (or its folder cannot be opened).
    static std::optional<InstallationLock> try_acquire(std::filesystem::path const& directory);
    InstallationLock(InstallationLock&&) noexcept = default;
    InstallationLock& operator=(InstallationLock&&) = delete;
    InstallationLock(InstallationLock const&) = delete;
    InstallationLock& operator=(InstallationLock const&) = delete;
    ~InstallationLock() = default; // the descriptor's own destructor unlocks

private:
    explicit InstallationLock(common::UniqueFd descriptor)
        : m_descriptor(std::move(descriptor))
    { }
    common::UniqueFd m_descriptor;
};

enum class Recovery {
    NothingToDo, // no journal
    Recovered, // the installation is whole again and the journal is gone
    Incomplete, // a backup could not be put back: it and the journal are kept
    Failed, // the journal is unreadable: the installation is left as it is
    Busy, // another process holds the installation: its run is not interrupted
};

// Removes the folders an undone run had made for new targets, deepest first; a folder that
// holds anything (put there by someone else) stays.
void remove_new_folders(FileSystem&, std::vector<std::filesystem::path> folders);

// Finishes or undoes an interrupted run; the caller holds the installation's lock.
Recovery recover_interrupted_update(FileSystem&, std::filesystem::path const& directory, InstallationLock const&);

// The same for a program that does not hold the lock: takes it when there is a journal.
Recovery recover_installation(std::filesystem::path const& directory);

} // namespace velmora::updater
