#pragma once
// Desktop-wide keys on X11: passive key grabs on the root window over a connection of our own,
// so that a grabbed key reaches us whichever window has the focus. Each hot key is grabbed four
// times, plain and with Caps Lock, Num Lock and both, since X matches the lock modifiers
// exactly. Grabs are checked at once: a key another client holds fails its registration there
// and then, and the variants already taken are released again.
//
// The object knows no Qt. Its owner watches fd() and calls read_events() when it is readable
// (and after each registration, since replies may have queued events meanwhile). One thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace velmora::platform {

class X11KeyGrabs {
public:
    // A pressed hot key: its identifier as registered.
    using Pressed = std::function<void(int identifier)>;

    // Connects to the display ($DISPLAY when empty); an error when there is none.
    static std::expected<std::unique_ptr<X11KeyGrabs>, std::string> connect(std::string const& display = {});
    ~X11KeyGrabs();
    X11KeyGrabs(X11KeyGrabs const&) = delete;
    X11KeyGrabs& operator=(X11KeyGrabs const&) = delete;

    // Grabs the key of `virtual_key` with `modifiers` (platform::HotKeyModifier) for the
    // identifier; an identifier already registered is released first. Fails, grabbing nothing,
    // for key 0, a key without a symbol or without a key code on this keyboard, unknown modifier
    // flags, a combination another identifier of ours holds, or one another client grabbed.
    std::expected<void, std::string> grab(int identifier, unsigned modifiers, unsigned virtual_key);
    // False when the identifier was not registered.
    bool release(int identifier);

    int fd() const;
    // Reads every waiting event and reports each press of a registered key.
    void read_events(Pressed const&);

private:
    struct Grab {
        int identifier;
        std::uint8_t key_code;
        std::uint16_t mask;
    };

    explicit X11KeyGrabs(xcb_connection_t*, std::uint32_t root);
    void read_keyboard();
    std::uint8_t key_code_of(std::uint32_t keysym) const;
    std::uint16_t modifier_mask_of(std::uint32_t keysym, std::uint16_t fallback) const;
    std::uint16_t mask_of(unsigned modifiers) const;
    void ungrab(Grab const&);

    xcb_connection_t* m_connection;
    std::uint32_t m_root;
    std::uint8_t m_first_key_code { 0 };
    int m_symbols_per_key { 0 };
    std::vector<std::uint32_t> m_keysyms; // per key code from the first, m_symbols_per_key each
    std::vector<std::uint8_t> m_modifier_keys; // 8 modifiers, m_keys_per_modifier each
    int m_keys_per_modifier { 0 };
    std::uint16_t m_num_lock { 0 };
    std::uint16_t m_alt { 0 };
    std::uint16_t m_super { 0 };
    std::vector<Grab> m_grabs;
};

} // namespace velmora::platform
