/*
 * Carries out the file swap as a transaction over the FileSystem abstraction. run() calls the
 * steps in a fixed order, and each step records what it did in member lists (m_backups, m_deleted,
 * m_placed, m_new_folders), so restore() undoes exactly that much when any step throws
 * CUpdateException. The journal is rewritten at each phase boundary, before the steps it guards.
 * Success removes the backups and then the journal. Failure restores and cleans up, and keeps the
 * journal only while some backup could not be put back.
 */
#include "updater/replacement.h"

#include "common/trace.h"
#include "updater/update_exception.h"
#include "updater/update_paths.h"

#include <algorithm>
#include <fstream>
#include <thread>

namespace velmora::updater {

namespace fs = std::filesystem;

namespace {

// Treats a file as a program when it begins with the ELF magic or a "#!" line; a file shorter than
// the magic fails the gcount check.
bool starts_like_a_program(fs::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    auto const read = in.gcount();
    return (read >= 4
               && std::equal(head, head + 4,
                   "\x7F"
                   "ELF"))
        || (read >= 2 && head[0] == '#' && head[1] == '!');
}

// A download arrives as a plain file. It takes over the permissions of the file it replaces
// (kept in the backup); a new program or library becomes executable.
void give_permissions(fs::path const& placed, fs::path const& backup)
{
    std::error_code error;
    // Only a target that was installed has a backup, so its permissions are copied over; without a
    // backup the file is new.
    auto const previous = fs::status(backup, error);
    if (!error && fs::exists(previous)) {
        fs::permissions(placed, previous.permissions(), error);
        return;
    }
    // Execute bits are only added to a new file's defaults, so a new data file stays
    // non-executable.
    if (starts_like_a_program(placed))
        fs::permissions(placed, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
            fs::perm_options::add, error);
}

} // namespace

Replacement::Replacement(FileSystem& files, UpdateList const& list, std::vector<fs::path> downloaded,
    std::chrono::milliseconds pause_after_move)
    : m_files(files)
    , m_list(list)
    , m_downloaded(std::move(downloaded))
    , m_pause_after_move(pause_after_move)
{ }

// The phase written before each group of steps is the one a restart reads. BackingUp is written
// before any backup exists, Replacing before the first target is deleted, and Committed once every
// download is in place. Each write passes the failure code its step would raise.
int Replacement::run()
{
    common::trace("###모든 파일을 다운로드 하였습니다.");
    try {
        check_downloads();
        write_journal(UpdateJournal::Phase::BackingUp, BackupNotCreated);
        remove_stale_backups();
        create_backups();
        write_journal(UpdateJournal::Phase::Replacing, BackupNotCreated);
        delete_targets();
        move_downloads();
        write_journal(UpdateJournal::Phase::Committed, TemporaryNotMoved);
        remove_backups();
        // The journal goes after the backups, so a crash between the two still leaves a Committed
        // journal on disk.
        m_files.remove(journal_path(m_list.base_directory));
        return 0;
    } catch (CUpdateException const& error) {
        switch (error.code()) {
        case DownloadCountMismatch:
            common::trace("##### 다운로드 목록과 실제 다운로드 받은 파일의 개수가 맞지 않습니다... ######");
            break;
        case TargetNotDeleted:
            common::trace("##### 대상파일 삭제 실패... ######");
            break;
        case BackupNotCreated:
            common::trace("##### 백업파일 생성 실패... ######");
            break;
        default:
            break;
        }
        // Order matters: restore needs the backups, so they are removed only afterwards, and
        // remove_backups spares those restore listed in m_kept_backups.
        restore();
        remove_backups();
        remove_downloads();
        // A kept backup leaves the journal too: the next start tries to put it back again.
        if (m_kept_backups.empty())
            m_files.remove(journal_path(m_list.base_directory));
        return error.code();
    }
}

void Replacement::check_downloads()
{
    // Counts are compared first so that move_downloads, which pairs downloaded[i] with
    // m_targets[i], cannot index past m_targets; a target that does not resolve raises the same
    // code.
    if (m_downloaded.size() != m_list.size())
        throw CUpdateException(DownloadCountMismatch);
    for (auto const& entry : m_list.entries) {
        auto target = resolve_target(m_list.base_directory, entry.target.value_or(""));
        if (!target)
            throw CUpdateException(DownloadCountMismatch);
        m_targets.push_back(std::move(*target));
    }
    // The folders that new targets need and the installation lacks: an undone run removes them.
    for (auto const& target : m_targets)
        for (auto folder = target.parent_path(); lies_inside(folder, m_list.base_directory) && !m_files.exists(folder);
             folder = folder.parent_path())
            if (std::ranges::find(m_new_folders, folder) == m_new_folders.end())
                m_new_folders.push_back(folder);
}

// The journal names every target once, with whether it is installed now (and so gets a
// backup), and every download.
void Replacement::write_journal(UpdateJournal::Phase phase, int failure_code)
{
    if (phase == UpdateJournal::Phase::BackingUp) {
        // Only the BackingUp write fills the lists; later writes change just the phase. exists()
        // is taken here, before any deletion, so "installed" reflects the state before the run,
        // and a target listed twice is journalled once.
        for (auto const& target : m_targets)
            if (std::ranges::find(m_journal.targets, target, &UpdateJournal::Target::path) == m_journal.targets.end())
                m_journal.targets.push_back({ target, m_files.exists(target) });
        m_journal.downloads = m_downloaded;
        m_journal.folders = m_new_folders;
    }
    m_journal.phase = phase;
    if (!m_files.write_file(journal_path(m_list.base_directory), m_journal.text())) {
        common::trace("%s cannot be written", journal_path(m_list.base_directory).c_str());
        throw CUpdateException(failure_code);
    }
}

void Replacement::remove_stale_backups()
{
    common::trace("###예상 백업 파일을 삭제..(kkk.exe.lfbak)__");
    // Runs before create_backups, so a leftover .lfbak from an earlier run is gone before this run
    // makes its own.
    for (auto const& target : m_targets)
        m_files.remove(backup_path(target));
}

void Replacement::create_backups()
{
    common::trace("###대상파일의 백업을 생성합니다..(kkk.exe->kkk.exe.lfbak)");
    for (auto const& target : m_targets) {
        // A missing target has nothing to back up, and a target that appears twice in the list is
        // backed up once.
        if (!m_files.exists(target) || std::ranges::find(m_backups, backup_path(target)) != m_backups.end())
            continue;
        auto const backup = backup_path(target);
        common::trace("\t백업파일 생성..(%s)->(%s)\r\n", target.c_str(), backup.c_str());
        if (!m_files.copy_new(target, backup)) {
            // Stale backups are gone by now: whatever a failed copy left there is its own.
            m_files.remove(backup);
            throw CUpdateException(BackupNotCreated);
        }
        common::trace("\t백업파일 생성 성공");
        m_backups.push_back(backup);
    }
}

void Replacement::delete_targets()
{
    common::trace("타겟 파일을 삭제합니다.");
    for (auto const& target : m_targets) {
        // Only installed targets are deleted. Each is recorded as soon as it is gone, so restore
        // puts back exactly these even if a later delete throws.
        if (!m_files.exists(target))
            continue;
        common::trace("%s", target.c_str());
        if (!m_files.remove(target))
            throw CUpdateException(TargetNotDeleted);
        common::trace("\t타겟파일 삭제 성공");
        m_deleted.push_back(target);
    }
}

void Replacement::move_downloads()
{
    common::trace("다운로드된 임시파일을 타겟파일로 이동시킵니다.");
    for (std::size_t index = 0; index < m_downloaded.size(); ++index) {
        auto const& target = m_targets[index];
        common::trace("\tDest->(%s)\r\n", target.c_str());
        if (!m_files.create_directories(target.parent_path()))
            throw CUpdateException(TemporaryNotMoved);
        // A target deleted in this run is an update. Anything else is added to m_placed, and only
        // after a successful move, so restore removes only files this run put there.
        bool const was_installed = std::ranges::find(m_deleted, target) != m_deleted.end();
        if (!m_files.move(m_downloaded[index], target))
            throw CUpdateException(TemporaryNotMoved);
        if (!was_installed)
            m_placed.push_back(target);
        // For a new target backup_path names no existing file, so give_permissions falls through
        // to the execute-bit rule.
        give_permissions(target, backup_path(target));
        common::trace("\t다운로드된 임시파일을 타겟파일로 이동에 성공.");
        // The pause follows every move, including the last; a zero pause turns it off.
        if (m_pause_after_move.count() > 0)
            std::this_thread::sleep_for(m_pause_after_move);
    }
}

void Replacement::remove_backups()
{
    common::trace("###백업 파일을 삭제합니다..");
    for (auto const& backup : m_backups)
        if (std::ranges::find(m_kept_backups, backup) == m_kept_backups.end())
            m_files.remove(backup);
}

void Replacement::restore()
{
    common::trace("백업 파일을 복구합니다..(kkk.exe.lfbak->kkk.exe)");
    // Placed files are removed before any backup is copied back. A deleted target whose backup is
    // missing is skipped; one whose copy fails keeps its backup, which remove_backups then spares.
    for (auto const& placed : m_placed)
        m_files.remove(placed);
    for (auto const& target : m_deleted) {
        auto const backup = backup_path(target);
        if (!m_files.exists(backup))
            continue;
        if (!m_files.copy_over(backup, target)) {
            common::trace("\t백업파일 복구 실패, 백업파일을 남겨 둡니다..(%s)", backup.c_str());
            m_kept_backups.push_back(backup);
        }
    }
    // Folders go last, once the files placed in them have been removed.
    remove_new_folders(m_files, m_new_folders);
}

void Replacement::remove_downloads()
{
    common::trace("다운로드한 임시 파일을 삭제합니다.");
    for (auto const& download : m_downloaded)
        m_files.remove(download);
}

} // namespace velmora::updater
