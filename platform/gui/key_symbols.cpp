/*
 * Builds, once, a 256-entry table indexed by virtual key that gives each key its X key symbol, its
 * keyboard-table name and a label for people. Lookups, the portal's trigger text and readable key
 * text are all answered from that table. Letters, digits, keypad digits and function keys are
 * generated from their consecutive ranges, and the named list then fills or overrides the rest. An
 * entry whose key symbol is 0 means the code names no key, and every lookup treats it as absent.
 */
#include "platform/gui/key_symbols.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <algorithm>
#include <array>

namespace velmora::platform {

namespace {

// Like KeySymbol with a readable label added. A value-initialized entry has keysym 0 and marks an
// unused code.
struct Entry {
    unsigned virtual_key;
    std::uint32_t keysym;
    std::string_view name;
    std::string_view label; // what a person reads
};

// Letters, digits and function keys follow from their ranges; these are the rest.
constexpr std::array named_keys {
    Entry { 0x08, XK_BackSpace, "BackSpace", "Backspace" },
    Entry { 0x09, XK_Tab, "Tab", "Tab" },
    Entry { 0x0C, XK_Clear, "Clear", "Clear" },
    Entry { 0x0D, XK_Return, "Return", "Enter" },
    Entry { 0x13, XK_Pause, "Pause", "Pause" },
    Entry { 0x1B, XK_Escape, "Escape", "Esc" },
    Entry { 0x20, XK_space, "space", "Space" },
    Entry { 0x21, XK_Prior, "Prior", "Page Up" },
    Entry { 0x22, XK_Next, "Next", "Page Down" },
    Entry { 0x23, XK_End, "End", "End" },
    Entry { 0x24, XK_Home, "Home", "Home" },
    Entry { 0x25, XK_Left, "Left", "Left" },
    Entry { 0x26, XK_Up, "Up", "Up" },
    Entry { 0x27, XK_Right, "Right", "Right" },
    Entry { 0x28, XK_Down, "Down", "Down" },
    Entry { 0x29, XK_Select, "Select", "Select" },
    Entry { 0x2A, XK_Print, "Print", "Print" },
    Entry { 0x2B, XK_Execute, "Execute", "Execute" },
    Entry { 0x2C, XK_Print, "Print", "Print Screen" },
    Entry { 0x2D, XK_Insert, "Insert", "Insert" },
    Entry { 0x2E, XK_Delete, "Delete", "Delete" },
    Entry { 0x2F, XK_Help, "Help", "Help" },
    Entry { 0x5D, XK_Menu, "Menu", "Menu" },
    Entry { 0x5F, XF86XK_Sleep, "XF86Sleep", "Sleep" },
    Entry { 0x6A, XK_KP_Multiply, "KP_Multiply", "Num *" },
    Entry { 0x6B, XK_KP_Add, "KP_Add", "Num +" },
    Entry { 0x6C, XK_KP_Separator, "KP_Separator", "Num ," },
    Entry { 0x6D, XK_KP_Subtract, "KP_Subtract", "Num -" },
    Entry { 0x6E, XK_KP_Decimal, "KP_Decimal", "Num ." },
    Entry { 0x6F, XK_KP_Divide, "KP_Divide", "Num /" },
    Entry { 0xA6, XF86XK_Back, "XF86Back", "Browser Back" },
    Entry { 0xA7, XF86XK_Forward, "XF86Forward", "Browser Forward" },
    Entry { 0xA8, XF86XK_Refresh, "XF86Refresh", "Browser Refresh" },
    Entry { 0xA9, XF86XK_Stop, "XF86Stop", "Browser Stop" },
    Entry { 0xAA, XF86XK_Search, "XF86Search", "Search" },
    Entry { 0xAB, XF86XK_Favorites, "XF86Favorites", "Favorites" },
    Entry { 0xAC, XF86XK_HomePage, "XF86HomePage", "Home Page" },
    Entry { 0xAD, XF86XK_AudioMute, "XF86AudioMute", "Volume Mute" },
    Entry { 0xAE, XF86XK_AudioLowerVolume, "XF86AudioLowerVolume", "Volume Down" },
    Entry { 0xAF, XF86XK_AudioRaiseVolume, "XF86AudioRaiseVolume", "Volume Up" },
    Entry { 0xB0, XF86XK_AudioNext, "XF86AudioNext", "Media Next" },
    Entry { 0xB1, XF86XK_AudioPrev, "XF86AudioPrev", "Media Previous" },
    Entry { 0xB2, XF86XK_AudioStop, "XF86AudioStop", "Media Stop" },
    Entry { 0xB3, XF86XK_AudioPlay, "XF86AudioPlay", "Media Play" },
    Entry { 0xB4, XF86XK_Mail, "XF86Mail", "Mail" },
    Entry { 0xB5, XF86XK_AudioMedia, "XF86AudioMedia", "Media Select" },
    Entry { 0xB6, XF86XK_MyComputer, "XF86MyComputer", "Launch 1" },
    Entry { 0xB7, XF86XK_Calculator, "XF86Calculator", "Launch 2" },
    Entry { 0xBA, XK_semicolon, "semicolon", ";" },
    Entry { 0xBB, XK_equal, "equal", "=" },
    Entry { 0xBC, XK_comma, "comma", "," },
    Entry { 0xBD, XK_minus, "minus", "-" },
    Entry { 0xBE, XK_period, "period", "." },
    Entry { 0xBF, XK_slash, "slash", "/" },
    Entry { 0xC0, XK_grave, "grave", "`" },
    Entry { 0xDB, XK_bracketleft, "bracketleft", "[" },
    Entry { 0xDC, XK_backslash, "backslash", "\\" },
    Entry { 0xDD, XK_bracketright, "bracketright", "]" },
    Entry { 0xDE, XK_apostrophe, "apostrophe", "'" },
    Entry { 0xE2, XK_less, "less", "<" },
};

// Each letter or digit entry takes a one-character view into these strings, so the views stay
// valid for the program's life.
constexpr std::string_view letter_names = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view letter_labels = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view digit_names = "0123456789";
constexpr std::array<std::string_view, 24> function_names { "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24" };
constexpr std::array<std::string_view, 10> keypad_names { "KP_0", "KP_1", "KP_2", "KP_3", "KP_4", "KP_5", "KP_6",
    "KP_7", "KP_8", "KP_9" };
constexpr std::array<std::string_view, 10> keypad_labels { "Num 0", "Num 1", "Num 2", "Num 3", "Num 4", "Num 5",
    "Num 6", "Num 7", "Num 8", "Num 9" };

std::array<Entry, 256> build_table()
{
    // Value-initialized: every slot starts with keysym 0, so codes that no loop or list fills,
    // such as 0x10 Shift, stay keyless.
    std::array<Entry, 256> table {};
    for (unsigned index = 0; index < 10; ++index) {
        table[0x30 + index]
            = { 0x30 + index, XK_0 + index, digit_names.substr(index, 1), digit_names.substr(index, 1) };
        table[0x60 + index] = { 0x60 + index, XK_KP_0 + index, keypad_names[index], keypad_labels[index] };
    }
    // Letters take the lowercase key symbol and name with an uppercase label: 0x4E is index 13,
    // giving XK_a + 13, name "n" and label "N".
    for (unsigned index = 0; index < 26; ++index)
        table[0x41 + index]
            = { 0x41 + index, XK_a + index, letter_names.substr(index, 1), letter_labels.substr(index, 1) };
    // 0x74 is index 4: it gets XK_F1 + 4 and is named and labelled "F5".
    for (unsigned index = 0; index < 24; ++index)
        table[0x70 + index] = { 0x70 + index, XK_F1 + index, function_names[index], function_names[index] };
    // The named list is applied last, so its entries win over any generated ones at the same code.
    for (auto const& entry : named_keys)
        table[entry.virtual_key] = entry;
    return table;
}

std::array<Entry, 256> const& table()
{
    // Function-local static: built on the first call and shared afterwards.
    static auto const built = build_table();
    return built;
}

std::array<KeySymbol, 256> const& symbols_in_order()
{
    // Packs the keyed entries to the front in virtual-key order and leaves the rest zeroed.
    // key_symbols finds the end at the first zero key symbol.
    static auto const built = [] {
        std::array<KeySymbol, 256> symbols {};
        std::size_t count = 0;
        for (auto const& entry : table())
            if (entry.keysym)
                symbols[count++] = { entry.virtual_key, entry.keysym, entry.name };
        return symbols;
    }();
    return built;
}

Entry const* find_entry(unsigned virtual_key)
{
    // Codes of 256 and up, and codes whose slot has no key symbol, give null.
    if (virtual_key >= table().size() || !table()[virtual_key].keysym)
        return nullptr;
    return &table()[virtual_key];
}

} // namespace

std::span<KeySymbol const> key_symbols()
{
    auto const& symbols = symbols_in_order();
    auto const* const end
        = std::find_if(symbols.begin(), symbols.end(), [](KeySymbol const& s) { return s.keysym == 0; });
    // The span covers only the packed entries, so its size is the number of codes that have a key
    // symbol.
    return { symbols.begin(), end };
}

std::optional<KeySymbol> key_symbol(unsigned virtual_key)
{
    auto const* entry = find_entry(virtual_key);
    if (!entry)
        return std::nullopt;
    return KeySymbol { entry->virtual_key, entry->keysym, entry->name };
}

std::string portal_trigger(unsigned modifiers, unsigned virtual_key)
{
    auto const* entry = find_entry(virtual_key);
    // ModNoRepeat passes this check but adds no word to the trigger.
    if (!entry || !valid_hot_key_modifiers(modifiers))
        return {};
    std::string trigger;
    // Words follow the fixed order CTRL, ALT, SHIFT, LOGO, not the order of the flag bits:
    // Alt|Control (0x3) with 0x4E gives "CTRL+ALT+n".
    for (auto [flag, word] : { std::pair { ModControl, "CTRL+" }, std::pair { ModAlt, "ALT+" },
             std::pair { ModShift, "SHIFT+" }, std::pair { ModWin, "LOGO+" } })
        if (modifiers & flag)
            trigger += word;
    return trigger += entry->name;
}

std::string key_text(unsigned modifiers, unsigned virtual_key)
{
    auto const* entry = find_entry(virtual_key);
    // Unlike portal_trigger, the modifiers are not checked here, so unknown bits are simply left
    // out of the text.
    if (!entry)
        return {};
    std::string text;
    // Shift (0x4) with 0x74 gives "Shift+F5". Keys use their label, so 0xB3 alone reads "Media
    // Play".
    for (auto [flag, word] : { std::pair { ModControl, "Ctrl+" }, std::pair { ModAlt, "Alt+" },
             std::pair { ModShift, "Shift+" }, std::pair { ModWin, "Super+" } })
        if (modifiers & flag)
            text += word;
    return text += entry->label;
}

} // namespace velmora::platform
