// QXD.so, the lyric-tag reader: which lyrics an audio file carries, and the lyrics themselves.
//
//   GetTQSLyricsMode(path)   0 none, 1 line-timed, 2 word-timed in a tag, 3 word-timed in the
//                            binary trailer
//   GetTQSDataCls(path, 0)   the lyrics as a TQSDataCls record, or null when there are none
//
// Threads: each thread has its own answers; a record stays valid until the same thread's next
// GetTQSDataCls call. Files are only read, never changed.

#include "common/codepage.h"
#include "modules/lyrictag/lyric_storage.h"
#include "modules/lyrictag/module_export.h"

#include <sys/stat.h>

namespace velmora::lyrictag {
namespace {

// The last file looked at, so that asking its mode and then its lyrics reads it once.
struct LastLookup {
    std::string path;
    struct stat status { };
    std::optional<FoundLyrics> found;
};

bool same_file(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::optional<FoundLyrics> const& look_up(char const* path)
{
    thread_local LastLookup last;
    static std::optional<FoundLyrics> const nothing;
    struct stat status { };
    if (!path || !*path)
        return nothing;
    // Paths come as texts of the player's code page; names on disk are UTF-8.
    auto const file = common::to_fs_path(path);
    if (::stat(file.c_str(), &status) != 0)
        return nothing;
    if (last.path != path || !same_file(last.status, status)) {
        last.path = path;
        last.status = status;
        last.found = read_lyrics(file);
    }
    return last.found;
}

} // namespace
} // namespace velmora::lyrictag

VELMORA_MODULE_EXPORT std::int32_t GetTQSLyricsMode(char const* path)
{
    auto const& found = velmora::lyrictag::look_up(path);
    return found ? found->kind : TQSLyricsNone;
}

VELMORA_MODULE_EXPORT TQSDataCls* GetTQSDataCls(char const* path, std::int32_t)
{
    thread_local std::string text;
    thread_local TQSDataCls record {};
    auto const& found = velmora::lyrictag::look_up(path);
    if (!found)
        return nullptr;
    text = found->text;
    // The data as stored is our text itself: word-timed data is published as it is read.
    record = TQSDataCls {
        .text = text.c_str(),
        .data = reinterpret_cast<std::uint8_t const*>(text.data()),
        .length = static_cast<std::int32_t>(text.size()),
        .kind = found->kind,
    };
    return &record;
}
