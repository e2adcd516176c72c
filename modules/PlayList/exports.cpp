// PlugIns/PlayList.ui: the play-list panel the player loads at start-up.
//
// A NOTE ON THREADS: Initialize is called on the player's user-interface thread, which must
// have the GUI back end; the panel's window and everything it does stay on that thread. The
// tag reader's worker thread only posts to the window.
//
//   WindowHandle Initialize(PanelHostBlock* host, int left, void const* language_holder, int top)
//       Makes the panel window, captioned "PlayList", below the main window (at left, top when
//       the host names none), loads the list kept from the last run and takes the host's
//       pending song. Answers the window, or 0 when it could not be made. The host block is
//       kept for the life of the window; the language holder is not used.

#include "common/trace.h"
#include "modules/PlayList/panel_window.h"

extern "C" [[gnu::visibility("default")]] velmora::platform::WindowHandle Initialize(
    velmora::binding::PanelHostBlock* host, int left, void const* /*language_holder*/, int top)
{
    auto* panel = velmora::playlist::PanelWindow::create(host, left, top);
    if (!panel) {
        velmora::common::trace("PlayList: the panel window could not be made\r\n");
        return 0;
    }
    return panel->handle();
}
