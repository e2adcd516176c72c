/*
 * Implements the lyric service interfaces over the player's bindings. Each lyric-tag call goes
 * through library(), which creates the lazy binding on first use. Each panel call becomes a
 * message sent to the panel found by its caption. Text goes out as a pointer to the string's
 * characters in the lparam, and text queries come back as a pointer that is copied, with 0 meaning
 * no answer.
 */
#include "player/lyrics/bound_services.h"

#include "common/messages.h"
#include "player/binding/panel_contract.h"

namespace velmora::lyrics {
namespace {

platform::LParam as_lparam(std::string const& text)
{
    // The pointer refers to text's own buffer, so it stays valid only while text lives unchanged.
    return reinterpret_cast<platform::LParam>(text.c_str());
}

// A panel answers a text query with a pointer to its own NUL-terminated text, or 0.
std::optional<std::string> text_answer(platform::LResult answer)
{
    if (answer == 0)
        return std::nullopt;
    // The answer's characters are copied into a new string, so the result no longer depends on the
    // panel's buffer.
    return std::string(reinterpret_cast<char const*>(answer));
}

} // namespace

int BoundLyricTagLibrary::marking_from_buffer(char const* path, char const* text, int length)
{
    // library() creates the binding on its first call, so whichever forwarder runs first triggers
    // the load.
    return library().marking_from_buffer(path, text, length);
}

int BoundLyricTagLibrary::marking_from_buffer2(char const* path, char const* text, int length)
{
    return library().marking_from_buffer2(path, text, length);
}

int BoundLyricTagLibrary::delete_lyrics(char const* path)
{
    return library().delete_lyrics(path);
}

int BoundLyricTagLibrary::delete_lyrics_tqs20(char const* path)
{
    return library().delete_lyrics_tqs20(path);
}

int BoundLyricTagLibrary::auto_get_lyrics(TQSLyricsRequest* request)
{
    return library().auto_get_lyrics(request);
}

void BoundLyricPanels::lyric_status_changed(int playlist_index, std::string const& path)
{
    m_panels.send(binding::play_list_caption, messages::PanelLyricStatus, static_cast<platform::WParam>(playlist_index),
        as_lparam(path));
}

void BoundLyricPanels::lyrics_written(std::string const& path)
{
    m_panels.send(binding::play_list_caption, messages::PanelLyricsWritten, 0, as_lparam(path));
}

void BoundLyricPanels::current_line(int index)
{
    m_panels.send(binding::media_library_caption, messages::PanelCurrentLine, static_cast<platform::WParam>(index));
}

std::optional<std::string> BoundLyricPanels::edited_lyric_text()
{
    return text_answer(m_panels.send(binding::media_library_caption, messages::PanelLibraryEditedLyric));
}

std::optional<std::string> BoundLyricPanels::edited_song_path()
{
    return text_answer(m_panels.send(binding::media_library_caption, messages::PanelLibraryEditedPath));
}

} // namespace velmora::lyrics
