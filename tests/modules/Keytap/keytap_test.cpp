/*
 * Checks the Keytap shortcut table on its own and then the Keytap.so module through its exported
 * functions. A table entry matches one window, one key and exactly its Shift and Ctrl state, and
 * never matches while Alt is held. Adding the same combination again replaces its command, and
 * forget drops every entry of one window. Through SetKeytap and OnKeyDown, a matching key posts a
 * Command message to its window, which the test sees only after it drains the message queue.
 */
#include "common/messages.h"
#include "modules/Keytap/shortcut_table.h"
#include "platform/core/message_loop.h"
#include "platform/core/module.h"

#include <gtest/gtest.h>

namespace velmora::keytap {
namespace {

// Handles used only as table keys; the table needs no real windows for them.
constexpr platform::WindowHandle window = 0x70;
constexpr platform::WindowHandle other_window = 0x71;

TEST(ShortcutTable, AKeyMatchesWithExactlyItsModifiersAndNeverWithAlt)
{
    ShortcutTable table;
    // The third and fourth arguments are the Shift and Ctrl flags, as the cases show: 5002 matches
    // with Shift and 5003 with Ctrl.
    table.add(window, 'L', false, false, 5001);
    table.add(window, 'L', true, false, 5002);
    table.add(window, 'L', false, true, 5003);
    table.add(window, ' ', false, false, 5116);
    table.add(other_window, 'L', false, false, 9);
    struct Case {
        platform::WindowHandle window;
        unsigned key;
        HeldModifiers held;
        std::optional<unsigned> command;
    };
    // Shift and Ctrl together match nothing, since no entry registered both; Alt alone also
    // matches nothing.
    Case const cases[] = {
        { window, 'L', {}, 5001 },
        { window, 'L', { .shift = true }, 5002 },
        { window, 'L', { .control = true }, 5003 },
        { window, 'L', { .shift = true, .control = true }, std::nullopt },
        { window, 'L', { .alt = true }, std::nullopt },
        { window, ' ', {}, 5116 },
        { window, 'K', {}, std::nullopt },
        { other_window, 'L', {}, 9 },
        { 0x99, 'L', {}, std::nullopt },
    };
    for (auto const& expected : cases)
        EXPECT_EQ(table.match(expected.window, expected.key, expected.held), expected.command) << expected.key;

    // Re-adding the same window, key and modifiers replaces the command instead of adding a second
    // entry.
    table.add(window, 'L', false, false, 5004); // registered again: the new command
    EXPECT_EQ(table.match(window, 'L', {}), 5004u);
    table.forget(window);
    EXPECT_FALSE(table.match(window, 'L', {}));
    EXPECT_EQ(table.match(other_window, 'L', {}), 9u);
}

TEST(KeytapModule, AMatchingKeyPostsItsCommandToTheWindow)
{
    auto module = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "Keytap.so");
    ASSERT_TRUE(module) << module.error();
    // SetKeytap takes the window, the key, three flags and the command. In the calls below, the
    // fourth argument set to 1 asks for Ctrl, as the Ctrl-less key press shows.
    auto* set_keytap = module->function<void(platform::WindowHandle, int, int, int, int, int)>("SetKeytap");
    // The third argument of OnKeyDown is 1 when Alt is held, as the calls below use it.
    auto* on_key_down = module->function<void(platform::WindowHandle, int, int)>("OnKeyDown");
    ASSERT_TRUE(set_keytap && on_key_down);

    std::vector<unsigned> commands;
    auto const target = platform::create_window(
        { "KeyTarget", "", 0, [&](platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam) {
             if (message == messages::Command)
                 commands.push_back(static_cast<unsigned>(wparam));
             return platform::LResult(0);
         } });
    set_keytap(target, 'S', 0, 1, 0, 5005);
    set_keytap(target, 0x25, 0, 0, 0, 5105);
    set_keytap(target, 0, 0, 0, 0, 5001); // no key: ignored
    set_keytap(0x12345, 0x25, 0, 0, 0, 5105); // no window: ignored
    on_key_down(target, 0x25, 0);
    on_key_down(target, 0x25, 1); // with Alt: no shortcut
    on_key_down(target, 'S', 0); // without Ctrl: no shortcut
    on_key_down(target, 0, 0);
    on_key_down(0x12345, 0x25, 0);
    platform::Message message;
    // Commands are posted, not sent, so they arrive only while the queue is drained. Only 5105,
    // from the plain key 0x25 on the real window, gets through.
    while (platform::peek_message(message))
        platform::dispatch_message(message);
    EXPECT_EQ(commands, std::vector<unsigned> { 5105 });
    platform::destroy_window(target);
}

} // namespace
} // namespace velmora::keytap
