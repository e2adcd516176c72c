#pragma once
// Putting downloaded files in place, so that the installation ends either fully updated or as
// it was:
//
//   1. every entry has its download (else 25102)
//   2. stale backups ("<target>.lfbak") of the targets are removed
//   3. every installed target is copied to its backup (else 25204)
//   4. every installed target is deleted (else 25202)
//   5. every download is moved onto its target, creating missing folders (else 25203)
//   6. the backups are removed
//
// On any failure the deleted targets are copied back from their backups (a symbolic link as a
// link with the same target), files placed where none was installed are removed and so are the
// folders made for them, the backups and the remaining downloads are removed: the installation
// is as it was, byte for byte. A backup that cannot be copied back is kept, so no installed
// file is ever lost.
//
// From step 2 to the end a journal in the installation (update_journal.h) says how far the
// run got, so that a process that dies on the way leaves an installation the next start puts
// back together. A journal that cannot be written counts as the step it guards: 25204 before
// the backups are complete, 25203 once the targets are being replaced.

#include "updater/file_system.h"
#include "updater/update_journal.h"
#include "updater/update_list.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace velmora::updater {

class Replacement {
public:
    // downloaded[i] holds the file of list.entries[i].
    Replacement(FileSystem&, UpdateList const&, std::vector<std::filesystem::path> downloaded,
        std::chrono::milliseconds pause_after_move = std::chrono::milliseconds(20));

    // 0 when every file is in place, else the code of the failure (after restoring).
    int run();

private:
    void check_downloads();
    void remove_stale_backups();
    void create_backups();
    void delete_targets();
    void move_downloads();
    void remove_backups();
    void restore();
    void remove_downloads();
    void write_journal(UpdateJournal::Phase, int failure_code);

    FileSystem& m_files;
    UpdateList const& m_list;
    std::vector<std::filesystem::path> m_downloaded;
    std::vector<std::filesystem::path> m_targets;
    std::chrono::milliseconds m_pause_after_move;
    std::vector<std::filesystem::path> m_backups; // created in this run
    std::vector<std::filesystem::path> m_deleted; // installed targets deleted in this run
    std::vector<std::filesystem::path> m_placed; // targets that did not exist before this run
    std::vector<std::filesystem::path> m_kept_backups; // backups that could not be restored
    std::vector<std::filesystem::path> m_new_folders; // missing before this run, needed by new targets
    UpdateJournal m_journal;
};

} // namespace velmora::updater
