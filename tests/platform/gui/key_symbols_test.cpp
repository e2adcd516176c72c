/*
 * Tests the key symbol table that turns virtual-key codes into X keysyms and names. Known codes
 * must give the expected symbol. Modifiers, lock keys and codes that are not keys must give none.
 * Every table entry must be found again by its own code. portal_trigger and key_text must produce
 * the portal's trigger string and a readable label for each modifier and key combination, and
 * valid_hot_key_modifiers must accept only known flags.
 */
#include "platform/gui/key_symbols.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

struct Mapped {
    unsigned virtual_key;
    std::uint32_t keysym;
    std::string_view name;
};

// Letter codes 0x41 to 0x5A map to the lowercase keysyms, so 0x41 gives XK_a and the name "a".
// Digits, keypad, function, navigation, media and punctuation codes are each sampled at the ends
// of their ranges.
TEST(KeySymbols, StoredVirtualKeysKeepTheirKeys)
{
    Mapped const cases[] = {
        { 0x41, XK_a, "a" },
        { 0x4E, XK_n, "n" },
        { 0x5A, XK_z, "z" },
        { 0x30, XK_0, "0" },
        { 0x39, XK_9, "9" },
        { 0x60, XK_KP_0, "KP_0" },
        { 0x69, XK_KP_9, "KP_9" },
        { 0x6B, XK_KP_Add, "KP_Add" },
        { 0x70, XK_F1, "F1" },
        { 0x87, XK_F24, "F24" },
        { 0x20, XK_space, "space" },
        { 0x25, XK_Left, "Left" },
        { 0x21, XK_Prior, "Prior" },
        { 0x2D, XK_Insert, "Insert" },
        { 0xAD, XF86XK_AudioMute, "XF86AudioMute" },
        { 0xAF, XF86XK_AudioRaiseVolume, "XF86AudioRaiseVolume" },
        { 0xB0, XF86XK_AudioNext, "XF86AudioNext" },
        { 0xB1, XF86XK_AudioPrev, "XF86AudioPrev" },
        { 0xB2, XF86XK_AudioStop, "XF86AudioStop" },
        { 0xB3, XF86XK_AudioPlay, "XF86AudioPlay" },
        { 0xBA, XK_semicolon, "semicolon" },
        { 0xBF, XK_slash, "slash" },
        { 0xC0, XK_grave, "grave" },
        { 0xDE, XK_apostrophe, "apostrophe" },
    };
    for (auto const& expected : cases) {
        // A missing entry stops this iteration's checks, because the next two lines dereference
        // the result.
        auto const symbol = key_symbol(expected.virtual_key);
        ASSERT_TRUE(symbol) << expected.virtual_key;
        EXPECT_EQ(symbol->keysym, expected.keysym) << expected.virtual_key;
        EXPECT_EQ(symbol->name, expected.name) << expected.virtual_key;
    }
}

TEST(KeySymbols, ModifiersLocksAndCodesWithoutAKeyHaveNoSymbol)
{
    // 0 would be X11's "any key"; 0x10-0x12 Shift, Ctrl, Alt; 0x14 Caps Lock; 0x5B/0x5C the
    // Windows keys; 0x90 Num Lock; 0x91 Scroll Lock; 0x07 and 0xFF are no keys at all.
    for (unsigned virtual_key :
        { 0u, 0x07u, 0x10u, 0x11u, 0x12u, 0x14u, 0x5Bu, 0x5Cu, 0x90u, 0x91u, 0xFFu, 0x100u, 0xFFFFFFFFu })
        EXPECT_FALSE(key_symbol(virtual_key)) << virtual_key;
    // Every entry of the table names a key it can be found by again.
    for (auto const& symbol : key_symbols()) {
        // The lookup is checked against each table entry, so two entries sharing one code with
        // different keysyms would fail here.
        ASSERT_TRUE(key_symbol(symbol.virtual_key));
        EXPECT_EQ(key_symbol(symbol.virtual_key)->keysym, symbol.keysym);
        EXPECT_FALSE(symbol.name.empty());
    }
    // This guards against the table being emptied or cut short, since the round-trip loop above
    // would pass on an empty table.
    EXPECT_GT(key_symbols().size(), 100u);
}

// Triggers put the modifiers in a fixed order (CTRL, ALT, SHIFT, LOGO) whatever order the flags
// were combined in, followed by the lowercase keysym name. Texts use Ctrl, Alt, Shift and Super
// with a capitalised key. ModNoRepeat appears in neither. An unknown flag empties the trigger but
// not the text, and a key with no symbol empties both.
TEST(KeySymbols, PortalTriggersAndReadableTexts)
{
    struct Case {
        unsigned modifiers;
        unsigned virtual_key;
        std::string_view trigger;
        std::string_view text;
    };
    Case const cases[] = {
        { ModControl | ModAlt, 0x4E, "CTRL+ALT+n", "Ctrl+Alt+N" },
        { ModShift | ModWin, 0x74, "SHIFT+LOGO+F5", "Shift+Super+F5" },
        { ModWin | ModShift | ModAlt | ModControl, 0x20, "CTRL+ALT+SHIFT+LOGO+space", "Ctrl+Alt+Shift+Super+Space" },
        { 0, 0xB3, "XF86AudioPlay", "Media Play" },
        { ModNoRepeat | ModAlt, 0x25, "ALT+Left", "Alt+Left" },
        { 0x10, 0x41, "", "A" }, // an unknown flag: no trigger; the text shows the key
        { ModControl, 0, "", "" },
        { ModControl, 0x11, "", "" },
    };
    for (auto const& expected : cases) {
        EXPECT_EQ(portal_trigger(expected.modifiers, expected.virtual_key), expected.trigger) << expected.virtual_key;
        EXPECT_EQ(key_text(expected.modifiers, expected.virtual_key), expected.text) << expected.virtual_key;
    }
    EXPECT_TRUE(valid_hot_key_modifiers(ModAlt | ModControl | ModShift | ModWin | ModNoRepeat));
    // 0x10 is outside the five flags accepted in the line above.
    EXPECT_FALSE(valid_hot_key_modifiers(0x10));
    EXPECT_FALSE(valid_hot_key_modifiers(99999));
}

} // namespace
} // namespace velmora::platform
