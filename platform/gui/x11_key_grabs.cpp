/*
 * Registers desktop-wide hot keys over an XCB connection of its own. connect() opens the display
 * and finds the root window of the chosen screen, then read_keyboard() loads the table from key
 * code to symbol and the modifier map. grab() turns a virtual key and modifier flags into a key
 * code and mask, grabs the four lock variants with checked requests, and records the grab only
 * when all four succeed; release() and the destructor ungrab. read_events() drains the connection,
 * matching each key press against the recorded grabs and reloading the keyboard tables when the
 * mapping changes.
 */
#include "platform/gui/x11_key_grabs.h"

#include "platform/gui/key_symbols.h"

#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <xcb/xcb.h>

namespace velmora::platform {

namespace {

// XCB replies and events are allocated with malloc and must be released with free, which this
// deleter does for unique_ptr.
template<typename T> struct FreeDeleter {
    void operator()(T* pointer) const { std::free(pointer); }
};
template<typename T> using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

// The modifiers a press may carry besides the hot key's own: the locks, and the pointer
// buttons held meanwhile.
constexpr std::uint16_t button_masks = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
    | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;

} // namespace

std::expected<std::unique_ptr<X11KeyGrabs>, std::string> X11KeyGrabs::connect(std::string const& display)
{
    int screen_number = 0;
    // An empty display string passes null, which makes XCB use $DISPLAY; screen_number receives
    // the screen that the name selects.
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
    // xcb_connect returns a connection object even on failure, in an error state, so it is still
    // disconnected before returning.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::unexpected("no X display to grab keys on (" + (display.empty() ? "$DISPLAY" : display) + ")");
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks the root screens to the one the display name chose; too few screens leave rem at zero.
    for (int skip = 0; skip < screen_number && screens.rem > 0; ++skip)
        xcb_screen_next(&screens);
    if (screens.rem <= 0) {
        xcb_disconnect(connection);
        return std::unexpected("the X display has no screen " + std::to_string(screen_number));
    }
    std::unique_ptr<X11KeyGrabs> grabs(new X11KeyGrabs(connection, screens.data->root));
    // The tables must be loaded before any grab, since key_code_of and the modifier masks read
    // them.
    grabs->read_keyboard();
    return grabs;
}

X11KeyGrabs::X11KeyGrabs(xcb_connection_t* connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{ }

X11KeyGrabs::~X11KeyGrabs()
{
    // Every recorded grab is lifted and the requests flushed before the connection closes.
    for (auto const& grab : m_grabs)
        ungrab(grab);
    xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

// The keyboard's symbols per key code, and which key codes make up each modifier.
void X11KeyGrabs::read_keyboard()
{
    auto const* setup = xcb_get_setup(m_connection);
    m_first_key_code = setup->min_keycode;
    int const count = setup->max_keycode - setup->min_keycode + 1;
    // Both requests are sent before either reply is awaited, so the two round trips overlap.
    auto const mapping_cookie
        = xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count));
    auto const modifier_cookie = xcb_get_modifier_mapping(m_connection);
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(m_connection, mapping_cookie, nullptr));
    XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(m_connection, modifier_cookie, nullptr));
    m_keysyms.clear();
    m_symbols_per_key = 0;
    // A failed reply leaves its table empty and its count at zero, so later lookups find no key
    // and the modifier masks take their fallbacks.
    if (mapping) {
        auto const* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        m_keysyms.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        m_symbols_per_key = mapping->keysyms_per_keycode;
    }
    m_modifier_keys.clear();
    m_keys_per_modifier = 0;
    if (modifiers) {
        auto const* keys = xcb_get_modifier_mapping_keycodes(modifiers.get());
        m_modifier_keys.assign(keys, keys + xcb_get_modifier_mapping_keycodes_length(modifiers.get()));
        m_keys_per_modifier = modifiers->keycodes_per_modifier;
    }
    // Where the keyboard puts them; the usual places when it does not say.
    m_num_lock = modifier_mask_of(XK_Num_Lock, XCB_MOD_MASK_2);
    m_alt = modifier_mask_of(XK_Alt_L, XCB_MOD_MASK_1);
    m_super = modifier_mask_of(XK_Super_L, XCB_MOD_MASK_4);
}

// The first key code that gives the symbol, unshifted or shifted; 0 when none does.
std::uint8_t X11KeyGrabs::key_code_of(std::uint32_t keysym) const
{
    if (m_symbols_per_key <= 0)
        return 0;
    auto const per_key = static_cast<std::size_t>(m_symbols_per_key);
    // Only the first two columns, unshifted and shifted, are searched, one column at a time, so a
    // key giving the symbol unshifted wins over one giving it shifted. With 4 symbols per key, a
    // match at index 9 is column 1 of key 2, giving the first key code plus 2.
    std::size_t const columns = std::min<std::size_t>(per_key, 2);
    for (std::size_t column = 0; column < columns; ++column)
        for (std::size_t key = 0; key * per_key + column < m_keysyms.size(); ++key)
            if (m_keysyms[key * per_key + column] == keysym)
                return static_cast<std::uint8_t>(m_first_key_code + key);
    return 0;
}

std::uint16_t X11KeyGrabs::modifier_mask_of(std::uint32_t keysym, std::uint16_t fallback) const
{
    auto const key_code = key_code_of(keysym);
    if (!key_code || m_keys_per_modifier <= 0)
        return fallback;
    // The modifier map holds 8 rows of m_keys_per_modifier key codes, and the row number is the
    // modifier's bit: with 3 keys per modifier, index 13 lies in row 4, giving mask 1 << 4.
    for (std::size_t index = 0; index < m_modifier_keys.size(); ++index)
        if (m_modifier_keys[index] == key_code)
            return static_cast<std::uint16_t>(1u << (index / static_cast<std::size_t>(m_keys_per_modifier)));
    return fallback;
}

std::uint16_t X11KeyGrabs::mask_of(unsigned modifiers) const
{
    std::uint16_t mask = 0;
    if (modifiers & ModShift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & ModControl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & ModAlt)
        mask |= m_alt;
    if (modifiers & ModWin)
        mask |= m_super;
    return mask;
}

std::expected<void, std::string> X11KeyGrabs::grab(int identifier, unsigned modifiers, unsigned virtual_key)
{
    // Releasing first makes a second grab for the same identifier replace the first one, and keeps
    // it out of the duplicate check below.
    release(identifier);
    if (virtual_key == 0)
        return std::unexpected("virtual key 0 names no key (on X11 it would grab every key)");
    if (!valid_hot_key_modifiers(modifiers))
        return std::unexpected("unknown modifier flags " + std::to_string(modifiers));
    auto const symbol = key_symbol(virtual_key);
    if (!symbol)
        return std::unexpected("virtual key " + std::to_string(virtual_key) + " has no key symbol");
    auto const key_code = key_code_of(symbol->keysym);
    if (!key_code)
        return std::unexpected("this keyboard has no key for " + std::string(symbol->name));
    // Shift and Control have fixed X masks, while Alt and Super use the bits read from this
    // keyboard.
    auto const mask = mask_of(modifiers);
    for (auto const& taken : m_grabs)
        if (taken.key_code == key_code && taken.mask == mask)
            return std::unexpected("hot key " + std::to_string(taken.identifier) + " already has this key");

    std::array<std::uint16_t, 4> const variants { 0, XCB_MOD_MASK_LOCK, m_num_lock,
        static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_num_lock) };
    std::array<xcb_void_cookie_t, 4> cookies {};
    // All four requests go out before any is checked, so their replies are waited for together
    // rather than one at a time.
    for (std::size_t index = 0; index < variants.size(); ++index)
        cookies[index] = xcb_grab_key_checked(m_connection, 1, m_root,
            static_cast<std::uint16_t>(mask | variants[index]), key_code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    // Every cookie is checked, even after a refusal, so each error reply is consumed.
    for (auto const& cookie : cookies)
        if (XcbReply<xcb_generic_error_t> error { xcb_request_check(m_connection, cookie) })
            refused = true;
    Grab const grabbed { identifier, key_code, mask };
    if (refused) {
        ungrab(grabbed); // releases only the variants that were ours
        xcb_flush(m_connection);
        return std::unexpected(std::string(symbol->name) + " with these modifiers is grabbed by another program");
    }
    // The grab is recorded only after all four variants were accepted.
    m_grabs.push_back(grabbed);
    return {};
}

bool X11KeyGrabs::release(int identifier)
{
    auto const found
        = std::find_if(m_grabs.begin(), m_grabs.end(), [&](Grab const& grab) { return grab.identifier == identifier; });
    if (found == m_grabs.end())
        return false;
    ungrab(*found);
    // ungrab only queues its requests, so the flush sends them now rather than with the next
    // request.
    xcb_flush(m_connection);
    m_grabs.erase(found);
    return true;
}

void X11KeyGrabs::ungrab(Grab const& grab)
{
    // These are the same four lock variants that grab uses, so every grab made for the key is
    // lifted.
    for (std::uint16_t variant : { std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), m_num_lock,
             static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_num_lock) })
        xcb_ungrab_key(m_connection, grab.key_code, m_root, static_cast<std::uint16_t>(grab.mask | variant));
}

int X11KeyGrabs::fd() const
{
    // The owner watches this descriptor; when it is readable, read_events has something to read.
    return xcb_get_file_descriptor(m_connection);
}

void X11KeyGrabs::read_events(Pressed const& pressed)
{
    // Locks and held pointer buttons are stripped from the press state, so a press still matches
    // its grab; Shift, Control, Alt and Super remain and must equal the grab's mask exactly.
    std::uint16_t const ignored = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_num_lock | button_masks);
    while (XcbReply<xcb_generic_event_t> event { xcb_poll_for_event(m_connection) }) {
        // The high bit of response_type marks an event sent by another client, so it is masked off
        // to get the type.
        switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS: {
            auto const* press = reinterpret_cast<xcb_key_press_event_t const*>(event.get());
            std::uint16_t const mask = press->state & static_cast<std::uint16_t>(~ignored);
            auto const found = std::find_if(m_grabs.begin(), m_grabs.end(),
                [&](Grab const& grab) { return grab.key_code == press->detail && grab.mask == mask; });
            // The receiver may register or release keys: nothing of the list is held meanwhile.
            if (found != m_grabs.end())
                pressed(found->identifier);
            break;
        }
        case XCB_MAPPING_NOTIFY:
            // Grabs stay on their key codes; new grabs use the new keyboard.
            read_keyboard();
            break;
        default:
            break;
        }
    }
}

} // namespace velmora::platform
