// The request exports of TQSGenDll.so: questions about a file's lyrics and marking from a
// request record (TQSLyricsRequest). The automatic fetch takes the lyrics found beside the
// song (a sidecar ".lrc" file) into the song's own tag. Called from the player's
// user-interface thread.

#include "common/codepage.h"
#include "common/trace.h"
#include "modules/lyrictag/lyric_storage.h"
#include "modules/lyrictag/module_export.h"
#include "player/lyrics/line_timed_text.h"

#include <algorithm>
#include <cstring>

namespace velmora::lyrictag {
namespace {

void set_result(TQSLyricsRequest& request, std::string_view status)
{
    common::copy_cut(request.result, sizeof request.result, status);
}

// Copies the text into the caller's buffer; false when there is no buffer.
bool hand_back(TQSLyricsRequest& request, std::string_view text)
{
    if (!request.text || request.text_size <= 0)
        return false;
    common::copy_cut(request.text, static_cast<std::size_t>(request.text_size), text);
    return true;
}

std::string_view form_name(std::int32_t kind)
{
    return kind == TQSLyricsLineTimed ? "TQS 1.0" : "TQS 2.0";
}

TimedForm form_of(std::int32_t kind)
{
    return kind == TQSLyricsLineTimed ? TimedForm::LineTimed : TimedForm::WordTimed;
}

std::optional<FoundLyrics> lyrics_of(TQSLyricsRequest* request)
{
    if (!request || !request->path) {
        if (request)
            set_result(*request, "no song file");
        return std::nullopt;
    }
    auto found = read_lyrics(common::to_fs_path(request->path));
    set_result(*request, found ? form_name(found->kind) : "no lyrics");
    return found;
}

std::int32_t mark_text(char const* path, std::string_view text, TQSLyricsRequest* request)
{
    auto form = lyrics::is_word_timed_text(text) ? TimedForm::WordTimed : TimedForm::LineTimed;
    auto written = write_lyrics(common::to_fs_path(path), text, form);
    if (request)
        set_result(*request, written ? "marked" : written.error());
    if (!written)
        common::trace("TQSGenDll: marking failed: %s\r\n", written.error().c_str());
    return written ? 1 : 0;
}

std::vector<lyrics::LyricLine> shown_lines(std::string const& text)
{
    if (lyrics::is_word_timed_text(text)) {
        lyrics::SyncDocument document;
        document.parse(text);
        return lyrics::parse_line_timed_text(document.reduce());
    }
    return lyrics::parse_line_timed_text(text);
}

} // namespace
} // namespace velmora::lyrictag

using namespace velmora::lyrictag;

VELMORA_MODULE_EXPORT std::int32_t TQSIsLyrics(char const* path)
{
    return path && read_lyrics(velmora::common::to_fs_path(path)) ? 1 : 0;
}

VELMORA_MODULE_EXPORT std::int32_t TQSSearchLyricsAnsi(TQSLyricsRequest* request)
{
    return lyrics_of(request) ? 1 : 0;
}

VELMORA_MODULE_EXPORT std::int32_t TQSSearchLyricsViewAnsi(TQSLyricsRequest* request)
{
    auto found = lyrics_of(request);
    if (found)
        hand_back(*request, found->text);
    return found ? 1 : 0;
}

VELMORA_MODULE_EXPORT std::int32_t TQSGetFullLyricsAnsi(TQSLyricsRequest* request)
{
    auto found = lyrics_of(request);
    return found && hand_back(*request, found->text) ? found->kind : 0;
}

// The number of shown lines, the first line's text handed back; 0 without lyrics.
VELMORA_MODULE_EXPORT std::int32_t TQSGetLyricsOneLineAnsi(TQSLyricsRequest* request)
{
    auto found = lyrics_of(request);
    if (!found)
        return 0;
    auto lines = shown_lines(found->text);
    auto first = std::ranges::find_if(lines, &velmora::lyrics::LyricLine::has_text);
    hand_back(*request, first == lines.end() ? std::string_view() : std::string_view(*first->text));
    return static_cast<std::int32_t>(lines.size());
}

// Marks the request's text (word-timed lyrics) into its song file.
VELMORA_MODULE_EXPORT std::int32_t TQSMarkLyrics2Ansi(TQSLyricsRequest* request)
{
    if (!request || !request->path || !request->text || request->text_size <= 0)
        return 0;
    std::string_view text(request->text, ::strnlen(request->text, static_cast<std::size_t>(request->text_size)));
    if (!velmora::lyrics::is_word_timed_text(text)) {
        set_result(*request, "not word-timed lyrics");
        return 0;
    }
    return mark_text(request->path, text, request);
}

// Marks a text of either form into a song file.
VELMORA_MODULE_EXPORT std::int32_t TQSSetLyricsAnsi(char const* path, char const* text)
{
    if (!path || !text)
        return 0;
    return mark_text(path, text, nullptr);
}

VELMORA_MODULE_EXPORT std::int32_t TQSAutoGetLyricsAnsi(TQSLyricsRequest* request)
{
    if (!request || !request->path) {
        if (request)
            set_result(*request, "no song file");
        return 0;
    }
    auto const song = velmora::common::to_fs_path(request->path);
    auto found = read_sidecar_lyrics(song);
    if (!found) {
        set_result(*request, "no lyrics beside the song");
        return 0;
    }
    auto written = write_lyrics(song, found->text, form_of(found->kind));
    set_result(*request, written ? form_name(found->kind) : written.error());
    return written ? 1 : 0;
}
