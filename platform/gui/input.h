#pragma once
// Input as the system layer's messages carry it: pointer positions packed into lParam, the
// button and modifier flags of wParam, and the virtual-key codes of key messages (the numbers
// desktop programs have always used: 0x25 left arrow, 0x1B Escape, 0x41 'A' ...).

#include "platform/core/window.h"
#include "platform/gui/geometry.h"

class QKeyEvent;

namespace velmora::platform {

// x | y << 16, each a signed 16-bit value.
constexpr LParam point_lparam(int x, int y)
{
    return static_cast<LParam>(
        (static_cast<std::uint32_t>(x) & 0xFFFF) | (static_cast<std::uint32_t>(y) & 0xFFFF) << 16);
}
constexpr Point point_from_lparam(LParam lparam)
{
    return { static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF) };
}

// wParam of pointer messages.
enum MouseKeyFlag : unsigned {
    MouseLeftButton = 0x0001,
    MouseRightButton = 0x0002,
    MouseShift = 0x0004,
    MouseControl = 0x0008,
    MouseMiddleButton = 0x0010,
};

// Wheel turns come in steps of 120 per notch, in the high word of wParam.
inline constexpr int wheel_step = 120;

enum VirtualKey : unsigned {
    VkBack = 0x08,
    VkTab = 0x09,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12, // Alt
    VkPause = 0x13,
    VkCapital = 0x14,
    VkEscape = 0x1B,
    VkSpace = 0x20,
    VkPrior = 0x21, // Page Up
    VkNext = 0x22, // Page Down
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    Vk0 = 0x30, // '0'..'9' are 0x30..0x39
    VkA = 0x41, // 'A'..'Z' are 0x41..0x5A
    VkNumpad0 = 0x60,
    VkMultiply = 0x6A,
    VkAdd = 0x6B,
    VkSubtract = 0x6D,
    VkDecimal = 0x6E,
    VkDivide = 0x6F,
    VkF1 = 0x70, // F1..F24 are 0x70..0x87
    VkVolumeMute = 0xAD,
    VkVolumeDown = 0xAE,
    VkVolumeUp = 0xAF,
    VkMediaNextTrack = 0xB0,
    VkMediaPreviousTrack = 0xB1,
    VkMediaStop = 0xB2,
    VkMediaPlayPause = 0xB3,
    VkOemSemicolon = 0xBA,
    VkOemPlus = 0xBB,
    VkOemComma = 0xBC,
    VkOemMinus = 0xBD,
    VkOemPeriod = 0xBE,
    VkOemSlash = 0xBF,
    VkOemTilde = 0xC0,
    VkOemOpenBracket = 0xDB,
    VkOemBackslash = 0xDC,
    VkOemCloseBracket = 0xDD,
    VkOemQuote = 0xDE,
};

// The virtual key of a Qt key (0 when it has none); keypad keys map to the numpad codes.
unsigned virtual_key(int qt_key, bool keypad);
unsigned virtual_key(QKeyEvent const&);

// The modifier keys held, as the key message being handled found them: native windows note
// them with each key they pass on; before any key, what Qt last saw.
struct HeldModifiers {
    bool shift { false };
    bool control { false };
    bool alt { false };
    bool super { false };
};
HeldModifiers held_modifiers();
void note_held_modifiers(QKeyEvent const&);

// True while a text field of the process has the keyboard focus: keys typed there are text,
// never shortcuts.
bool text_input_has_focus();

} // namespace velmora::platform
