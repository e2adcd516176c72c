/*
 * Holds the thirteen hot-key slots and the global switch, and converts between the numbers stored
 * in whotkey.ini and the identifiers the player uses. load rebuilds every slot from the two
 * profile files. It adds the label and command bases to "rid" and "cid", and gives slot n the
 * identifier 21000 + n. save takes the same bases off again, so a load followed by a save writes
 * back the values that were read. bind has to run after load, because load resets each slot's
 * window to 0.
 */
#include "player/settings/hot_key_set.h"

#include "common/messages.h"

#include <string>

namespace velmora::settings {

namespace {

std::string slot_section(int slot)
{
    // Slot 3 gives "HOTKEY3". load, save and save_enable all build section names here, so their
    // sections line up.
    return "HOTKEY" + std::to_string(slot);
}

// Offsets are added and taken off with wrap-around, so that any value in the file comes back
// unchanged when saved, whatever its size.
int with_offset(int value, int offset)
{
    // The sum is done in unsigned arithmetic, which wraps instead of overflowing, and since C++20
    // the conversion back to int is modular. A "rid" of 5 becomes 12005 on load, and 12005 - 12000
    // gives 5 again on save.
    return static_cast<int>(static_cast<unsigned>(value) + static_cast<unsigned>(offset));
}

} // namespace

HotKeySet::HotKeySet()
{
    // An empty profile makes every read return its default of 0. The new set therefore has its
    // switch off and thirteen disabled slots whose label and command are just the bases 12000 and
    // 5100.
    auto const empty = common::ProfileFile::from_text({});
    load(empty, empty);
}

void HotKeySet::load(common::ProfileFile const& hot_key_file, common::ProfileFile const& info)
{
    // Any non-zero value turns the switch on, not only 1.
    m_enabled = info.read_int("MAIN", "hotkey", 0) != 0;
    // Clearing first means load can be called again without appending to old slots. Afterwards
    // there are exactly slot_count slots, and each slot's index equals its slot number.
    m_slots.clear();
    for (int slot = 0; slot < slot_count; ++slot) {
        std::string const section = slot_section(slot);
        // The window stays 0 until bind. A missing "rid" or "cid" gives the bare base, 12000 or
        // 5100.
        m_slots.push_back(HotKeySlot { .enabled = hot_key_file.read_int(section, "enable", 0),
            .window = 0,
            .identifier = hot_key_identifier_base + slot,
            .label_identifier = with_offset(hot_key_file.read_int(section, "rid", 0), hot_key_label_base),
            .command = with_offset(hot_key_file.read_int(section, "cid", 0), hot_key_command_base),
            .modifiers = hot_key_file.read_int(section, "mod", 0),
            .virtual_key = hot_key_file.read_int(section, "vk", 0),
            .extra = hot_key_file.read_int(section, "lp", 0) });
    }
}

void HotKeySet::save(common::ProfileFile& hot_key_file, common::ProfileFile& info) const
{
    // Slots are written by index, so each lands in the section that load read it from.
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        std::string const section = slot_section(static_cast<int>(index));
        HotKeySlot const& slot = m_slots[index];
        // The base comes off with the same wrap-around as in load, so a label of 12007 writes
        // "rid" 7.
        hot_key_file.write_int(section, "rid", with_offset(slot.label_identifier, -hot_key_label_base));
        hot_key_file.write_int(section, "cid", with_offset(slot.command, -hot_key_command_base));
        hot_key_file.write_int(section, "mod", slot.modifiers);
        hot_key_file.write_int(section, "vk", slot.virtual_key);
        hot_key_file.write_int(section, "lp", slot.extra);
    }
    // The switch is written as 0 or 1, whatever non-zero value was read.
    info.write_int("MAIN", "hotkey", m_enabled ? 1 : 0);
}

void HotKeySet::save_enable(common::ProfileFile& hot_key_file, int slot) const
{
    // A negative slot, or one past the last, writes nothing.
    if (slot >= 0 && slot < static_cast<int>(m_slots.size()))
        hot_key_file.write_int(slot_section(slot), "enable", m_slots[static_cast<std::size_t>(slot)].enabled);
}

void HotKeySet::bind(platform::WindowHandle window)
{
    // load resets every window to 0, so this has to be repeated after each load.
    for (auto& slot : m_slots)
        slot.window = window;
}

HotKeySlot const* HotKeySet::find(int identifier) const
{
    // Identifiers run from 21000 to 21012, so 21004 finds slot 4; any other value gives null.
    for (auto const& slot : m_slots)
        if (slot.identifier == identifier)
            return &slot;
    return nullptr;
}

int HotKeySet::default_command(int slot)
{
    using namespace messages;
    // The table is indexed by slot number, in the order the header lists the commands.
    static constexpr unsigned commands[slot_count] = { CommandPrevious, CommandPlay, CommandStop, CommandNext,
        CommandSeekBack, CommandSeekForward, CommandRepeatOff, CommandShuffle, CommandVolumeUp, CommandVolumeDown,
        CommandMute, CommandTrayToggle, CommandTrayLyric };
    // A slot outside 0 to 12 gives 0.
    return slot >= 0 && slot < slot_count ? static_cast<int>(commands[slot]) : 0;
}

void HotKeySet::add_failure(int label_identifier)
{
    // Past twenty entries, further failures are dropped until clear_failures. Duplicates are not
    // checked.
    if (m_failures.size() < max_failures)
        m_failures.push_back(label_identifier);
}

} // namespace velmora::settings
