#pragma once
// The updater's errors travel as one integer code, thrown as CUpdateException and caught at
// the export or in the progress dialog. The codes are part of the updater's protocol.

#include <string_view>

namespace velmora::updater {

enum UpdateCode : int {
    SelfUpdateNeeded = 25000, // not a failure: the updater library itself is older
    DocumentNotCreated = 25002, // the manifest document cannot be created
    ManifestNotLoaded = 25003, // the manifest cannot be fetched or parsed
    ServerVersionUnreadable = 25004,
    UpdateListUnreadable = 25008, // SelfUpdater missing or not "Version", or UpdateFiles unreadable
    DownloadCountMismatch = 25102, // fewer downloaded files than entries
    TargetNotDeleted = 25202,
    TemporaryNotMoved = 25203, // a download cannot be moved into place, or deleted after a failure
    BackupNotCreated = 25204,
};

class CUpdateException {
public:
    explicit CUpdateException(int code)
        : m_code(code)
    { }
    int code() const { return m_code; }

private:
    int m_code;
};

// The trace line the export writes when it catches the code; empty for codes without one.
std::string_view update_error_line(int code);

} // namespace velmora::updater
