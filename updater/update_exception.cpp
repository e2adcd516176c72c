/*
 * Maps each updater error code to the fixed trace line that is written when the code is caught.
 */
#include "updater/update_exception.h"

namespace velmora::updater {

std::string_view update_error_line(int code)
{
    switch (code) {
    case SelfUpdateNeeded:
        return "Updater 를 업데이트 합니다.....";
    case DocumentNotCreated:
        return "Xml Instance를 생성하지 못했습니다..";
    case ManifestNotLoaded:
        return "Url을 읽어 올 수 없습니다...";
    case ServerVersionUnreadable:
        return "서버에서 버젼을 읽어 올 수 없습니다...";
    case UpdateListUnreadable:
        return "업데이트할 서버의 목록을 여는데 실패하였습니다..";
    // DownloadCountMismatch, TargetNotDeleted, TemporaryNotMoved and BackupNotCreated have no line
    // here and get an empty view.
    default:
        return {};
    }
}

} // namespace velmora::updater
