// hBanner.so: the song notices the player loads by file name when it first shows one.
//
// A NOTE ON THREADS: every export is called on the player's GUI thread (a Qt application's),
// one call at a time; the notices go out through the desktop's notification service on the
// session bus, whose answers arrive through that thread's event loop.
//
//   int CreateNotify(WindowHandle parent)
//       Sets the notices up. 1, or 0 when the process has no Qt application.
//   int SetSkin(char const* skin_name, int, int, int)
//   int SetFontColor(COLORREF text, COLORREF second)
//   int SetTextFont(char const* face, int size, int, int)
//       Accepted and kept for the contract: the desktop draws its notices in its own look.
//       Each answers 1.
//   int ShowNotify(char const* first, char const* second, int transparency)
//       Shows a notice for the song: the second text (the title) as its summary and the first
//       (the artist) below it; a notice stands until the next one replaces it. Texts are in
//       the active code page; the transparency is the desktop's to choose. 1 when the notice
//       went out, 0 when it could not (no session bus, not set up).

#include "common/codepage.h"
#include "modules/hBanner/desktop_notifier.h"

#include <QCoreApplication>
#include <cstdint>
#include <memory>

namespace {

using velmora::banner::DesktopNotifier;

std::unique_ptr<DesktopNotifier>& notifier()
{
    static std::unique_ptr<DesktopNotifier> instance;
    return instance;
}

QString from_code_page(char const* text)
{
    return text ? QString::fromStdString(velmora::common::to_utf8(text)) : QString();
}

} // namespace

extern "C" [[gnu::visibility("default")]] int CreateNotify(std::uintptr_t)
{
    if (!QCoreApplication::instance())
        return 0;
    if (!notifier())
        notifier() = std::make_unique<DesktopNotifier>();
    return 1;
}

extern "C" [[gnu::visibility("default")]] int SetSkin(char const*, int, int, int)
{
    return 1;
}

extern "C" [[gnu::visibility("default")]] int SetFontColor(std::uint32_t, std::uint32_t)
{
    return 1;
}

extern "C" [[gnu::visibility("default")]] int SetTextFont(char const*, int, int, int)
{
    return 1;
}

extern "C" [[gnu::visibility("default")]] int ShowNotify(char const* first, char const* second, int)
{
    if (!notifier())
        return 0;
    return notifier()->show(from_code_page(first), from_code_page(second)) ? 1 : 0;
}
