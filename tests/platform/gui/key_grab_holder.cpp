// Another X client that holds one key: it grabs the key of a key symbol with one exact
// modifier mask on the root window (no lock variants), says "grabbed" or "refused" on standard
// output, and keeps the grab until its standard input closes.
//
//   key_grab_holder <keysym> <X modifier mask>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_keycode_t key_code_of(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    auto const* setup = xcb_get_setup(connection);
    auto const count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr),
        &std::free);
    if (!mapping)
        return 0;
    auto const* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    int const length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int index = 0; index < length; index += mapping->keysyms_per_keycode)
        if (symbols[index] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + index / mapping->keysyms_per_keycode);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    auto const keysym = static_cast<xcb_keysym_t>(std::strtoul(argv[1], nullptr, 0));
    auto const mask = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 3;
    xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_keycode_t const key = key_code_of(connection, keysym);
    auto* error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, root, mask, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::puts(key && !error ? "grabbed" : "refused");
    std::fflush(stdout);
    std::free(error);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) { }
    xcb_disconnect(connection);
    return 0;
}
