#pragma once
// The lyric-tag modules: TQSGenDll.so marks, searches and deletes lyrics in audio files;
// QXD.so reads the lyrics a file carries. Request records belong to the modules and are
// passed through as pointers. A missing module or export answers 0 (null), except
// get_curr_player_index and get_lyrics_one_line, which answer -1.

#include "player/binding/module_binding.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace velmora::binding {

// The player-information table the lyric-tag library fills from "PlayerInfos.ini": the
// count, then up to 50 entries of two numbers whose meaning is the library's.
struct PlayerInformationTable {
    struct Entry {
        std::int32_t identifier;
        std::int32_t flags;
    };
    std::int32_t count;
    Entry entries[50];
};

class LyricTagLibraryBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "TQSGenDll.dll";

    // Right after loading, the library reads "PlayerInfos.ini" of the program directory
    // (TQSInitPlayerInfo) and, when it could, fills the player-information table
    // (GetPlayerInfos).
    bool load(std::filesystem::path const&) override;
    PlayerInformationTable const& player_information() const { return m_player_information; }

    int get_curr_player_index();
    bool set_player_info(std::int32_t value); // TQSSetPlayerInfo answers nothing: false when missing
    int is_lyrics(char const* path);
    int search_lyrics(void* request); // TQSSearchLyricsAnsi
    int search_lyrics_view(void* request); // TQSSearchLyricsViewAnsi
    int mark_lyrics2(void* request); // TQSMarkLyrics2Ansi
    int get_full_lyrics(void* request); // TQSGetFullLyricsAnsi
    int get_lyrics_one_line(void* request); // TQSGetLyricsOneLineAnsi
    int auto_get_lyrics(void* request); // TQSAutoGetLyricsAnsi
    int set_lyrics(char const* path, char const* text); // TQSSetLyricsAnsi
    int marking_from_buffer(char const* path, char const* text, int length); // TQSMarkingFromBuffer (line-timed)
    int marking_from_buffer2(char const* path, char const* text, int length); // TQSMarkingFromBuffer2 (word-timed)
    int delete_lyrics(char const* path); // TQSDeleteLyricsAnsi
    int delete_lyrics_tqs20(char const* path); // DeleteLyricsTQS20

private:
    PlayerInformationTable m_player_information {};
};

class LyricReaderBinding final : public ModuleBinding {
public:
    static constexpr std::string_view system_name = "QXD.dll";

    // 0 no lyrics in the file, 1 line-timed, 2 or 3 word-timed.
    int get_tqs_lyrics_mode(char const* path);
    // The module's record of the file's lyrics (owned by the module), or null.
    void* get_tqs_data_cls(char const* path, int reserved = 0);
};

} // namespace velmora::binding
