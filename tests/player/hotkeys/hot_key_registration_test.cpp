/*
 * Checks how register_hot_keys and unregister_hot_keys drive a HotKeyDesktop for the slots of a
 * HotKeySet. FakeDesktop logs every call in order and refuses any virtual key placed in taken, so
 * each test can compare the exact call sequence and the set's failure list. Registration
 * unregisters each of the 13 slot identifiers from 21000 upward and registers the enabled ones
 * with their modifiers and virtual key. It returns how many slots were refused.
 */
#include "player/hotkeys/hot_key_registration.h"

#include <gtest/gtest.h>
#include <set>

namespace velmora::hotkeys {
namespace {

constexpr platform::WindowHandle main_window = 0x51;

// Records what the player asks of the desktop; refuses the keys it is told to.
class FakeDesktop final : public HotKeyDesktop {
public:
    std::expected<void, std::string> register_key(
        platform::WindowHandle window, int identifier, unsigned modifiers, unsigned virtual_key) override
    {
        calls.push_back("register " + std::to_string(identifier) + " " + std::to_string(modifiers) + " "
            + std::to_string(virtual_key));
        EXPECT_EQ(window, main_window);
        // Refusal depends on the virtual key alone, whatever the identifier or modifiers.
        if (taken.contains(virtual_key))
            return std::unexpected("grabbed by another program");
        return {};
    }
    void unregister_key(platform::WindowHandle window, int identifier) override
    {
        EXPECT_EQ(window, main_window);
        calls.push_back("unregister " + std::to_string(identifier));
    }

    std::vector<std::string> calls;
    std::set<unsigned> taken;
};

settings::HotKeySet hot_keys(std::string const& file_text)
{
    settings::HotKeySet set;
    set.load(common::ProfileFile::from_text(file_text), common::ProfileFile::from_text("[MAIN]\nhotkey=1\n"));
    set.bind(main_window);
    return set;
}

TEST(HotKeyRegistration, EveryEnabledSlotIsRegisteredAndRefusalsAreListed)
{
    auto set = hot_keys("[HOTKEY0]\nenable=1\nrid=1\ncid=1\nmod=6\nvk=37\n"
                        "[HOTKEY3]\nenable=1\nrid=4\ncid=4\nmod=3\nvk=78\n"
                        "[HOTKEY5]\nenable=1\nrid=6\ncid=6\nmod=3\nvk=0\n"
                        "[HOTKEY8]\nenable=1\nrid=9\ncid=12\nmod=3\nvk=71\n"
                        "[HOTKEY9]\nenable=0\nrid=10\ncid=13\nmod=3\nvk=72\n");
    FakeDesktop desktop;
    desktop.taken = { 71 }; // another program holds Ctrl+Alt+G

    EXPECT_EQ(register_hot_keys(set, desktop), 2);
    std::vector<std::string> expected;
    // Slot n uses identifier 21000 + n, whatever its rid. For each slot the unregister comes
    // before the register.
    for (int slot = 0; slot < 13; ++slot) {
        expected.push_back("unregister " + std::to_string(21000 + slot));
        if (slot == 0)
            expected.push_back("register 21000 6 37");
        if (slot == 3)
            expected.push_back("register 21003 3 78");
        if (slot == 8)
            expected.push_back("register 21008 3 71");
        // slot 5: virtual key 0 would grab every key: refused without asking the desktop.
    }
    EXPECT_EQ(desktop.calls, expected);
    // Failures are listed as 12000 plus the slot's rid: slot 5 has rid 6 and gives 12006, and slot
    // 8 has rid 9 and gives 12009.
    EXPECT_EQ(std::vector<int>(set.failures().begin(), set.failures().end()), (std::vector<int> { 12006, 12009 }));

    // A second registration starts the list afresh.
    desktop.taken.clear();
    // With nothing taken, only slot 5's zero key is refused, so the count falls to 1.
    EXPECT_EQ(register_hot_keys(set, desktop), 1);
    EXPECT_EQ(std::vector<int>(set.failures().begin(), set.failures().end()), (std::vector<int> { 12006 }));

    desktop.calls.clear();
    unregister_hot_keys(set, desktop);
    EXPECT_EQ(desktop.calls.size(), 13u);
    EXPECT_EQ(desktop.calls.front(), "unregister 21000");
}

TEST(HotKeyRegistration, AbsurdValuesReachTheDesktopAsTheyStand)
{
    // The desktop decides what it cannot map; the player neither crashes nor cuts values.
    auto set = hot_keys("[HOTKEY2]\nenable=7\nrid=-5\ncid=99999\nmod=-1\nvk=2147483647\n");
    FakeDesktop desktop;
    desktop.taken = { 2147483647u };
    EXPECT_EQ(register_hot_keys(set, desktop), 1);
    // mod=-1 is passed as unsigned and wraps to 4294967295, and enable=7 still counts as enabled.
    EXPECT_NE(std::find(desktop.calls.begin(), desktop.calls.end(), "register 21002 4294967295 2147483647"),
        desktop.calls.end());
    // rid -5 gives 12000 - 5 = 11995, so a negative rid is listed like any other.
    EXPECT_EQ(set.failures().front(), 11995);
}

} // namespace
} // namespace velmora::hotkeys
