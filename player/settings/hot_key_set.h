#pragma once
// The system-wide hot keys: thirteen slots kept in whotkey.ini, one section per slot
// ("HOTKEY0" to "HOTKEY12") with the integer keys "enable", "rid", "cid", "mod", "vk" and "lp"
// (every missing key reads as 0), and the global switch "hotkey" in Info.ini section "MAIN".
// Registering the keys with the desktop and acting on them is the hot-key module's work.

#include "common/profile.h"
#include "platform/core/window.h"

#include <span>
#include <vector>

namespace velmora::settings {

inline constexpr int hot_key_identifier_base = 21000; // hot key identifier = base + slot
inline constexpr int hot_key_label_base = 12000; // label identifier = "rid" + base
inline constexpr int hot_key_command_base = 5100; // command = "cid" + base
inline constexpr int hot_key_first_name_text = 87; // language text naming slot 0 ("prev")

struct HotKeySlot {
    int enabled = 0;
    platform::WindowHandle window = 0; // receives the hot key's command
    int identifier = 0;
    int label_identifier = 0;
    int command = 0;
    int modifiers = 0; // "mod": modifier flags as the desktop takes them
    int virtual_key = 0; // "vk"
    int extra = 0; // "lp": kept and written back, not otherwise used

    bool operator==(HotKeySlot const&) const = default;
};

class HotKeySet {
public:
    static constexpr int slot_count = 13;
    static constexpr std::size_t max_failures = 20;

    HotKeySet(); // thirteen disabled slots, as an absent whotkey.ini gives them

    // Reads the global switch from Info.ini and the thirteen slots from whotkey.ini.
    void load(common::ProfileFile const& hot_key_file, common::ProfileFile const& info);
    // Writes "rid", "cid", "mod", "vk" and "lp" of every slot ("enable" is the file's own and
    // is not written), then the global switch.
    void save(common::ProfileFile& hot_key_file, common::ProfileFile& info) const;
    // Writes one slot's "enable", which save() leaves to the file: the preferences changed it.
    void save_enable(common::ProfileFile& hot_key_file, int slot) const;

    // Every slot sends its command to this window.
    void bind(platform::WindowHandle);

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }

    std::span<HotKeySlot const> slots() const { return m_slots; }
    std::span<HotKeySlot> slots() { return m_slots; }
    // The slot with this hot key identifier, or null.
    HotKeySlot const* find(int identifier) const;

    // Label identifiers of the slots whose registration failed at the last attempt.
    std::span<int const> failures() const { return m_failures; }
    void clear_failures() { m_failures.clear(); }
    void add_failure(int label_identifier);

    static int name_text(int slot) { return hot_key_first_name_text + slot; }
    // The command a slot stands for, for a slot whose file names none ("cid" 0): previous, play,
    // stop, next, back, forward, repeat, shuffle, volume up and down, mute, then showing or
    // hiding the player and the tray lyric bar.
    static int default_command(int slot);

private:
    bool m_enabled = false;
    std::vector<HotKeySlot> m_slots;
    std::vector<int> m_failures;
};

} // namespace velmora::settings
