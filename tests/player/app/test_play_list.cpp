// A small play-list panel for the player's tests, loaded as PlugIns/PlayList.ui (and, built
// with another caption, as the other two panels, which then only take what is theirs). It keeps its songs in memory:
// the file named on the command line (from the host block), files handed over with 3057, and files the test adds. It
// answers 3055 as a play list does (current, previous, next; repeat-all wraps), asks the player to play its pending
// song at the start-up notice 3061 and a file from outside when "filexecutemode" says so, confirms the player's exit
// with 4026, and notes every message it receives for the test to read.

#include "common/messages.h"
#include "platform/core/window.h"
#include "player/binding/panel_contract.h"
#include "player/lyrics/lyric_text_list.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace velmora;
using binding::SongRecord;

std::vector<SongRecord> g_songs;
int g_current = 0;
int g_repeat = 0;
std::string g_log;
binding::PanelHostBlock* g_host = nullptr;
binding::LanguageHolder const* g_language = nullptr;

void note(std::string const& line)
{
    g_log += line + "\n";
}

void add(char const* path)
{
    SongRecord record {};
    std::snprintf(record.path, sizeof(record.path), "%s", path);
    char const* slash = std::strrchr(path, '/');
    std::snprintf(record.title, sizeof(record.title), "%s", slash ? slash + 1 : path);
    std::snprintf(record.artist, sizeof(record.artist), "Test Artist");
    record.play_list_index = static_cast<int>(g_songs.size());
    g_songs.push_back(record);
}

platform::LResult song_query(platform::WParam which)
{
    int const size = static_cast<int>(g_songs.size());
    int next = g_current + (which == 1 ? -1 : which == 2 ? 1 : 0);
    if (next < 0 || next >= size) {
        if (g_repeat != 1 || size == 0)
            return 0;
        next = (next + size) % size;
    }
    g_current = next;
    return reinterpret_cast<platform::LResult>(&g_songs[static_cast<std::size_t>(g_current)]);
}

void ask_player_to_play()
{
    if (g_host)
        platform::send_message(g_host->main_window, messages::Command, messages::CommandPlay);
}

platform::LResult answer(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case messages::PanelSongQuery:
        return song_query(wparam);
    case messages::PanelMarkPlaying:
        note("mark " + std::to_string(static_cast<int>(wparam)));
        return 0;
    case messages::PanelAddFile: {
        auto const* record = reinterpret_cast<SongRecord const*>(lparam);
        note("add " + std::to_string(wparam) + " " + record->path);
        add(record->path);
        if (wparam == 1) {
            g_current = static_cast<int>(g_songs.size()) - 1;
            ask_player_to_play();
        }
        return 1;
    }
    case messages::PanelStartUp:
        note("start-up");
        if (g_host && g_host->pending_song_path)
            ask_player_to_play();
        return 1;
    case messages::PanelHttpLibrary:
        note("http");
        return 1;
    case messages::PanelRepeatMode:
        g_repeat = static_cast<int>(wparam);
        return 1;
    case messages::PanelSettingsChanged:
        note("settings");
        return 1;
    case messages::PanelSkinChanged:
        note("skin " + std::to_string(static_cast<int>(wparam)) + (lparam ? " with its description" : ""));
        return 1;
    case messages::Command:
        note("command " + std::to_string(wparam & 0xFFFF));
        return 0;
    case messages::PanelPlayListModeChanged:
        note("play-list mode " + std::to_string(wparam));
        return 1;
    case messages::PanelPlayListFont:
        note("play-list font");
        return 1;
    case messages::PanelLyricStyleChanged:
        note("lyric style");
        return 1;
    case messages::PanelPlayerExiting:
        note("exiting");
        if (g_host)
            platform::post_message(g_host->main_window, messages::PanelExitComplete);
        return 1;
    case messages::PanelQueryEndSession:
        note("end session");
        return 1;
    case messages::PanelLyricStatus:
        note("status " + std::to_string(static_cast<int>(wparam)));
        return 0;
    case messages::PanelLyricTextList: // the receiver owns the list
        delete reinterpret_cast<lyrics::LyricTextList*>(lparam);
        return 0;
    default:
        return 0;
    }
}

} // namespace

EXPORT platform::WindowHandle Initialize(binding::PanelHostBlock* host, int left, void const* language_holder, int top)
{
    g_host = host;
    g_language = static_cast<binding::LanguageHolder const*>(language_holder);
    note("initialize " + std::to_string(left) + " " + std::to_string(top) + " "
        + (g_language && g_language->texts ? g_language->program_directory : "no language"));
    if (host && host->pending_song_path)
        add(host->pending_song_path);
    return platform::create_window({ "TestPanel", PANEL_CAPTION, 0,
        [](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return answer(message, wparam, lparam);
        } });
}

EXPORT char const* TestPlayListLog()
{
    return g_log.c_str();
}
EXPORT void TestPlayListAdd(char const* path)
{
    add(path);
}
EXPORT void TestPlayListReset()
{
    g_songs.clear();
    g_current = 0;
    g_repeat = 0;
    g_log.clear();
}
EXPORT void TestPlayListClearLog()
{
    g_log.clear();
}
