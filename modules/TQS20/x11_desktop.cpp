/*
 * Answers two X11 questions for the desktop lyric window over the xcb connection Qt already holds:
 * whether a compositing manager runs, and how to keep a window out of task bars and pagers. Both
 * start from x11_connection, which is null on any other platform, so desktop_composites then
 * answers true and keep_out_of_task_bar does nothing. Every atom is interned by name with a
 * blocking round trip on each call.
 */
#include "modules/TQS20/x11_desktop.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <xcb/xcb.h>

namespace velmora::lyricdisplay {
namespace {

xcb_connection_t* x11_connection()
{
    // Null when Qt is not on the xcb platform, when there is no application object, or when it
    // offers no X11 native interface.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name)
{
    // only_if_exists is 0, so the server creates an unknown atom, and XCB_ATOM_NONE comes back
    // only when no reply arrives.
    auto const cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
}

xcb_screen_t* first_screen(xcb_connection_t* connection)
{
    // Takes the first root listed in the connection setup, whatever screen number DISPLAY names.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

} // namespace

bool desktop_composites()
{
    // Any nonempty value other than "shaped" counts as compositing, so "translucent" answers true.
    if (char const* forced = std::getenv("VELMORA_DESK_LYRIC_DRAWING"); forced && *forced)
        return std::string_view(forced) != "shaped";
    auto* connection = x11_connection();
    if (!connection)
        return true;
    // The selection of the default screen; Qt puts its windows there.
    int screen_number = 0;
    // The screen number follows the last dot after the colon, so "host:10.2" gives 2 and ":0"
    // keeps 0.
    if (char const* display = std::getenv("DISPLAY"))
        if (char const* dot = std::strrchr(display, '.'); dot && std::strchr(display, ':') < dot)
            screen_number = std::atoi(dot + 1);
    xcb_atom_t const selection = atom(connection, "_NET_WM_CM_S" + std::to_string(screen_number));
    // Without the selection atom, no compositing is assumed.
    if (selection == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void keep_out_of_task_bar(QWidget& widget)
{
    auto* connection = x11_connection();
    if (!connection || !widget.windowHandle())
        return;
    auto const window = static_cast<xcb_window_t>(widget.winId());
    xcb_atom_t const state = atom(connection, "_NET_WM_STATE");
    if (state == XCB_ATOM_NONE)
        return;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> current(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    // The property is read as at most 64 32-bit values, and its contents are used only when it
    // really is in the 32-bit format.
    auto const* held = current && current->format == 32
        ? static_cast<xcb_atom_t const*>(xcb_get_property_value(current.get()))
        : nullptr;
    // The value length is in bytes, so four bytes make one atom.
    int const held_count = held ? xcb_get_property_value_length(current.get()) / 4 : 0;
    auto* screen = first_screen(connection);
    for (auto const* name : { "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" }) {
        xcb_atom_t const added = atom(connection, name);
        // A state the window already holds is skipped; with no held atoms the search range is
        // empty.
        if (added == XCB_ATOM_NONE || std::find(held, held + held_count, added) != held + held_count)
            continue;
        // A mapped window's state is the window manager's to change: it is asked, as the
        // desktop's rules say; the property says it where no window manager runs.
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state;
        // data32[2] stays 0, so only one state is named.
        event.data.data32[0] = 1; // add
        event.data.data32[1] = added;
        event.data.data32[3] = 1; // asked by an application
        if (screen)
            xcb_send_event(connection, 0, screen->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                reinterpret_cast<char const*>(&event));
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &added);
    }
    // No reply is awaited, so the requests are flushed to leave now.
    xcb_flush(connection);
}

} // namespace velmora::lyricdisplay
