// The marking and deleting exports of TQSGenDll.so, the lyric-tag writer. Every export
// answers nonzero on success and 0 on failure; failures are traced with their reason.
// Called from the player's user-interface thread.

#include "common/codepage.h"
#include "common/trace.h"
#include "modules/lyrictag/lyric_storage.h"
#include "modules/lyrictag/module_export.h"

namespace velmora::lyrictag {
namespace {

std::int32_t mark(char const* path, char const* text, std::int32_t length, TimedForm form)
{
    if (!path || !text || length <= 0)
        return 0;
    auto written
        = write_lyrics(common::to_fs_path(path), std::string_view(text, static_cast<std::size_t>(length)), form);
    if (!written) {
        common::trace("TQSGenDll: marking failed: %s\r\n", written.error().c_str());
        return 0;
    }
    return 1;
}

std::int32_t erase(char const* path, TimedForm form)
{
    if (!path)
        return 0;
    auto deleted = delete_lyrics(common::to_fs_path(path), form);
    if (!deleted) {
        common::trace("TQSGenDll: deleting failed: %s\r\n", deleted.error().c_str());
        return 0;
    }
    return 1; // also when there was nothing to delete
}

} // namespace
} // namespace velmora::lyrictag

using velmora::lyrictag::TimedForm;

VELMORA_MODULE_EXPORT std::int32_t TQSMarkingFromBuffer(char const* path, char const* text, std::int32_t length)
{
    return velmora::lyrictag::mark(path, text, length, TimedForm::LineTimed);
}

VELMORA_MODULE_EXPORT std::int32_t TQSMarkingFromBuffer2(char const* path, char const* text, std::int32_t length)
{
    return velmora::lyrictag::mark(path, text, length, TimedForm::WordTimed);
}

VELMORA_MODULE_EXPORT std::int32_t TQSDeleteLyricsAnsi(char const* path)
{
    return velmora::lyrictag::erase(path, TimedForm::LineTimed);
}

VELMORA_MODULE_EXPORT std::int32_t DeleteLyricsTQS20(char const* path)
{
    return velmora::lyrictag::erase(path, TimedForm::WordTimed);
}
