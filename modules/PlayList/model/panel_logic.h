#pragma once
// The play-list panel apart from its window: it answers every message the player sends the
// panel, carries out the user's file commands and edits, and keeps the list between runs.
// It runs without Qt; the window gives it a PanelView for what needs the screen.
//
// A NOTE ON THREADS: everything runs on the thread of the panel's window (the player's
// user-interface thread). The tag reader's worker only posts PlayListTagsRead to the window.

#include "modules/PlayList/model/columns.h"
#include "modules/PlayList/model/list_storage.h"
#include "modules/PlayList/model/play_order.h"
#include "modules/PlayList/model/song_record.h"
#include "modules/PlayList/model/tag_scanner.h"
#include "platform/core/window.h"
#include "player/binding/panel_contract.h"
#include "player/settings/settings.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::playlist {

// What the window does for the panel: ask the user, show what changed. The defaults choose
// nothing and show nothing.
class PanelView {
public:
    virtual ~PanelView() = default;

    virtual std::vector<std::string> choose_files() { return {}; }
    virtual std::optional<std::string> choose_folder() { return std::nullopt; }
    virtual std::optional<std::string> ask_address() { return std::nullopt; }
    virtual std::optional<std::string> choose_list_to_open() { return std::nullopt; }
    virtual std::optional<std::string> choose_list_to_save() { return std::nullopt; }
    virtual void report(std::string_view /*message*/) { }
    // Asked before a list of `count` songs is cleared (there is no undo): true to clear.
    virtual bool confirm_clear(std::size_t /*count*/) { return true; }

    virtual void list_changed() { }
    virtual void reveal(std::size_t /*index*/) { }
    // The player's settings arrived or changed (columns, title mode, whether the list is shown).
    virtual void settings_changed(settings::Settings const&) { }
};

// "filexecutemode": what a file opened from outside does.
enum class FileExecuteMode {
    AddAndPlay = 0, // added (or found) and played at once; other values behave as 0
    AddOnly = 1, // added at the end of the list
};

class PanelLogic {
public:
    // The list is written this long after its last change (and always when the player exits).
    static constexpr std::chrono::milliseconds save_delay { messages::timer_period_ms(messages::PlayListSaveTimer) };

    explicit PanelLogic(PanelView&, std::filesystem::path kept_list = kept_list_path(), TagScanner::Reader = {});
    ~PanelLogic(); // writes the list when it changed since it was last written
    PanelLogic(PanelLogic const&) = delete;
    PanelLogic& operator=(PanelLogic const&) = delete;

    // Loads the kept list and takes the song named on the command line from the host block
    // (either may be missing). window: the panel's window, for timers and wake-ups.
    void start(platform::WindowHandle window, binding::PanelHostBlock const* host);

    // A message of the panel contract, or one of the panel's own; none for any other.
    std::optional<platform::LResult> handle(unsigned message, platform::WParam, platform::LParam);

    PlayList const& list() const { return m_list; }
    PlayList& list() { return m_list; }
    PlayModes const& modes() const { return m_order.modes(); }
    TitleMode title_mode() const { return m_title_mode; }
    binding::PanelHostBlock const* host() const { return m_host; }
    // The player's settings record, as the last settings message gave it; none before.
    settings::Settings* settings() const { return m_settings; }

    // The user's actions.
    void play(std::size_t index);
    // Files, folders (searched recursively), play-list files and stream addresses, inserted
    // before `at` (appended without). Returns how many entries were added.
    std::size_t add_paths(std::vector<std::string> const& paths, std::optional<std::size_t> at = std::nullopt);
    bool add_address(std::string_view address);
    bool open_list(std::filesystem::path const&);
    bool save_list(std::filesystem::path const&);
    void remove_selected();
    void clear();
    bool move_selected_by(int delta);
    bool move_selected_to(std::size_t target);
    // The file commands 6001 to 6004 and 6041. Files chosen for the player's command (its OPEN
    // button, command 5001) are played at once, the first of them, unless "filexecutemode"
    // says to add only; files added from the panel's own menu are only added. Either way the
    // list shows the first of them.
    enum class CommandOrigin {
        Panel,
        Player,
    };
    void run_file_command(unsigned command, CommandOrigin = CommandOrigin::Panel);
    // Asks the player for its lyric search window, for the entry's song (files only).
    void search_lyrics(std::size_t index);
    // Writes the kept list now; false when that failed.
    bool save_now();

private:
    platform::LResult answer_song_query(platform::WParam, settings::Settings const*);
    platform::LResult mark_playing(platform::WParam);
    platform::LResult add_from_outside(platform::WParam mode, binding::SongRecord const*);
    platform::LResult lyric_status(platform::WParam index, char const* text);
    platform::LResult song_failed(platform::WParam index, char const* path);
    // The entry a message from the player names: its index, unless the path names another.
    std::optional<std::size_t> entry_named(platform::WParam index, char const* path) const;
    platform::LResult lyrics_written(char const* path);
    platform::LResult stream_text(platform::WParam, char const* text);
    platform::LResult take_settings(settings::Settings*);
    platform::LResult player_exiting();
    void take_tags();
    void edited();
    void read_tags_now(std::size_t index);
    void request_tags(std::size_t first, std::size_t count);
    void ask_player_to_play();
    std::size_t add_entries(std::vector<NewEntry> const&, std::optional<std::size_t> at);

    PanelView& m_view;
    std::filesystem::path m_kept_list;
    TagScanner::Reader m_reader;
    PlayList m_list;
    PlayOrder m_order;
    AnsweredRecords m_answers;
    platform::WindowHandle m_window { 0 };
    binding::PanelHostBlock const* m_host { nullptr };
    settings::Settings* m_settings { nullptr };
    void const* m_http_library { nullptr };
    TitleMode m_title_mode { TitleMode::Tags };
    std::uint64_t m_pending_song { 0 }; // entry of the command-line song, played at start-up's end
    std::uint64_t m_saved_revision { 0 };
    bool m_may_save { true };
    std::unique_ptr<TagScanner> m_scanner; // last: its worker stops before the rest goes
};

} // namespace velmora::playlist
