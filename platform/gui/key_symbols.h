#pragma once
// The keys of the desktop as hot keys name them. A hot key is stored as the modifier flags and
// the virtual-key code desktop programs have always used (whotkey.ini keeps them so), and is
// grabbed on X11 by key symbol and modifier mask, or offered to the desktop portal as a trigger
// text ("CTRL+ALT+n"). This table is the one place that says which stored value means which key,
// so that a hot-key file keeps its meaning; docs/files.md prints it.
//
// Keys are mapped as a US layout places them: 0xBA is ";", 0xBF is "/". Modifier and lock keys
// themselves (Shift, Ctrl, Alt, the Windows keys, Caps Lock, Num Lock, Scroll Lock) and codes
// without a key have no symbol: such a hot key cannot be grabbed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::platform {

// Modifier flags of a hot key, as they are stored.
enum HotKeyModifier : unsigned {
    ModAlt = 0x0001,
    ModControl = 0x0002,
    ModShift = 0x0004,
    ModWin = 0x0008,
    ModNoRepeat = 0x4000, // accepted and ignored: a held key repeats as the desktop repeats it
};
inline constexpr unsigned hot_key_modifier_mask = ModAlt | ModControl | ModShift | ModWin | ModNoRepeat;

struct KeySymbol {
    unsigned virtual_key;
    std::uint32_t keysym; // the X key symbol
    std::string_view name; // its name in the desktop's keyboard tables ("a", "F5", "XF86AudioPlay")
};

// The whole table, ordered by virtual key.
std::span<KeySymbol const> key_symbols();
// The key symbol of a virtual key; none for a code that names no key, or names a modifier or
// lock key.
std::optional<KeySymbol> key_symbol(unsigned virtual_key);
// True when every flag set is one of HotKeyModifier.
constexpr bool valid_hot_key_modifiers(unsigned modifiers)
{
    return (modifiers & ~hot_key_modifier_mask) == 0;
}
// The trigger text the desktop portal takes: modifiers in the order CTRL, ALT, SHIFT, LOGO,
// then the key's name, joined by "+" ("CTRL+ALT+n"). Empty when the key has no symbol or the
// modifiers hold unknown flags.
std::string portal_trigger(unsigned modifiers, unsigned virtual_key);
// What a person reads: "Ctrl+Alt+N", "Shift+F5", "Media Play". Empty for an unmapped key.
std::string key_text(unsigned modifiers, unsigned virtual_key);

} // namespace velmora::platform
