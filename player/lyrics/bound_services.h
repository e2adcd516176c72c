#pragma once
// The lyric components' interfaces satisfied by the player's bindings: the lyric-tag library
// through the TQSGenDll binding (made and loaded on first use), the panels through the plug-in
// panel list, and the play position through the engine binding.

#include "player/binding/engine_binding.h"
#include "player/binding/lyric_tag_bindings.h"
#include "player/binding/module_binding.h"
#include "player/binding/panel_list.h"
#include "player/lyrics/lyric_services.h"
#include "player/lyrics/lyric_synchroniser.h"

namespace velmora::lyrics {

// The lyric-tag library facade: the library is loaded, and reads "PlayerInfos.ini", the first
// time a lyric-tag operation needs it, and is freed with the facade.
class BoundLyricTagLibrary final : public LyricTagLibrary {
public:
    int marking_from_buffer(char const* path, char const* text, int length) override;
    int marking_from_buffer2(char const* path, char const* text, int length) override;
    int delete_lyrics(char const* path) override;
    int delete_lyrics_tqs20(char const* path) override;
    int auto_get_lyrics(TQSLyricsRequest*) override;

    binding::LyricTagLibraryBinding& library() { return m_library.ensure(); }
    bool is_created() const { return m_library.get() != nullptr; }

private:
    binding::LazyBinding<binding::LyricTagLibraryBinding> m_library;
};

// The play list and the media library among the loaded plug-in panels.
class BoundLyricPanels final : public LyricPanels {
public:
    explicit BoundLyricPanels(binding::PanelList const& panels)
        : m_panels(panels)
    { }

    void lyric_status_changed(int playlist_index, std::string const& path) override;
    void lyrics_written(std::string const& path) override;
    void current_line(int index) override;
    std::optional<std::string> edited_lyric_text() override;
    std::optional<std::string> edited_song_path() override;

private:
    binding::PanelList const& m_panels;
};

class BoundPlaybackPosition final : public PlaybackPosition {
public:
    explicit BoundPlaybackPosition(binding::EngineBinding& engine)
        : m_engine(engine)
    { }

    std::int32_t current_play_time() override { return m_engine.get_current_play_time(); }
    std::int32_t current_play_state() override { return m_engine.get_current_play_state(); }
    void seek_to_position(std::int32_t milliseconds) override { m_engine.seek_to_position(milliseconds); }

private:
    binding::EngineBinding& m_engine;
};

} // namespace velmora::lyrics
