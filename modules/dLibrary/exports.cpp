// PlugIns/dLibrary.ui: the media-library panel the player loads at start-up.
//
// A NOTE ON THREADS: Initialize is called on the player's user-interface thread, which must
// have the GUI back end; the panel's window and everything it does stay on that thread. The
// library's scanner and folder watcher threads only post to the window.
//
//   WindowHandle Initialize(PanelHostBlock* host, int left, void const* language_holder, int top)
//       Makes the panel window, captioned "MediaLibrary", beside the main window (at left, top
//       when the host names none), opens the library in the user's data folder and re-scans
//       its folders. Answers the window, or 0 when it could not be made. The host block is
//       kept for the life of the window; the language holder is not used.

#include "common/trace.h"
#include "modules/dLibrary/library_window.h"

extern "C" [[gnu::visibility("default")]] velmora::platform::WindowHandle Initialize(
    velmora::binding::PanelHostBlock* host, int left, void const* /*language_holder*/, int top)
{
    auto* window = velmora::library::LibraryWindow::create(host, left, top);
    if (!window) {
        velmora::common::trace("MediaLibrary: the panel window could not be made\r\n");
        return 0;
    }
    return window->handle();
}
