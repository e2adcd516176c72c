#pragma once
// What the player and its plug-in panels (PlugIns/PlayList.ui, dEqualizer.ui, dLibrary.ui)
// share: the host block every panel receives, the panel's one export, and the captions by
// which the player finds the panels. The messages are the Panel family of common/messages.h.
//
// A panel module exports
//
//   extern "C" WindowHandle Initialize(PanelHostBlock* host, int left, void const* language_holder, int top);
//
// called once on the main window's thread right after loading; it makes the panel's window,
// with one of the captions below, and answers its handle (0 when it could not). The panel
// answers every message on that thread, keeps the host block's address (the block lives until
// the panels are unloaded) and may keep the language holder (a LanguageHolder, valid as long
// as the main window) but read it on that thread only.
// At unloading the window is destroyed (it receives Destroy), then the module is unloaded.

#include "common/language.h"
#include "platform/core/window.h"

#include <cstdint>
#include <string_view>

namespace velmora::binding {

extern "C" {

// Zero-filled when the staged start-up begins.
struct PanelHostBlock {
    char const* pending_song_path; // the file named on the command line, or null
    platform::WindowHandle owner_window;
    void* player_instance; // reserved for the player's module handle
    void* engine_binding_address; // address of the player's EngineBinding pointer
    platform::WindowHandle media_library_window;
    platform::WindowHandle main_window;
    std::uintptr_t reserved;
};

// A song as the play list and the player exchange it (3055 answers one, 3057 carries one).
// Texts are NUL-terminated in the active code page, cut to their fields.
struct SongRecord {
    char path[260]; // file path or stream URL
    char display_name[260]; // file name without folder and extension (for a URL, a name from it)
    char title[260]; // the display name until the tags give a title
    std::int32_t length_seconds;
    std::int32_t kind; // SongKind
    char artist[260];
    char album[260];
    char genre[260];
    std::int32_t play_list_index; // -1 when the song is in no list
    std::uint32_t panel_flags; // the play list's own marks
};

// The kind code of a song (player/binding/song_kind.h gives it).
enum SongKind : std::int32_t {
    SongKindMp3 = 0,
    SongKindOgg = 1,
    SongKindWav = 2,
    SongKindWma = 3,
    SongKindStream = 6,
    SongKindCda = 8,
    SongKindFlac = 9,
    SongKindOpus = 10,
    SongKindM4a = 11, // M4A, MP4 and raw AAC
};

// The LanguageTable holder the player hands to every panel's Initialize (and to the
// preferences module): the player's language texts and its program directory. It lives as
// long as the main window; a panel reads it on the main window's thread only.
struct LanguageHolder {
    velmora::common::LanguageTable const* texts;
    char const* program_directory; // with a trailing "/"
};

using PanelInitializeFunction
    = platform::WindowHandle(PanelHostBlock* host, int left, void const* language_holder, int top);
}

inline constexpr std::string_view play_list_panel = "PlugIns\\PlayList.ui";
inline constexpr std::string_view equalizer_panel = "PlugIns\\dEqualizer.ui";
inline constexpr std::string_view media_library_panel = "PlugIns\\dLibrary.ui";

inline constexpr char const* play_list_caption = "PlayList";
inline constexpr char const* equalizer_caption = "Equalizer";
inline constexpr char const* media_library_caption = "MediaLibrary";

} // namespace velmora::binding
