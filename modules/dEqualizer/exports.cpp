// PlugIns/dEqualizer.ui: the equalizer panel the player loads at start-up.
//
// A NOTE ON THREADS: Initialize is called on the player's user-interface thread, which must
// have the GUI back end; the panel's window and everything it does stay on that thread.
//
//   WindowHandle Initialize(PanelHostBlock* host, int left, void const* language_holder, int top)
//       Makes the panel window, captioned "Equalizer", beside the main window (at left, top
//       when the host names none) and loads the equalizer kept from the last run. Answers the
//       window, or 0 when it could not be made. The host block is kept for the life of the
//       window; the language holder is not used.

#include "common/trace.h"
#include "modules/dEqualizer/equalizer_window.h"

extern "C" [[gnu::visibility("default")]] velmora::platform::WindowHandle Initialize(
    velmora::binding::PanelHostBlock* host, int left, void const* /*language_holder*/, int top)
{
    auto* window = velmora::equalizer::EqualizerWindow::create(host, left, top);
    if (!window) {
        velmora::common::trace("Equalizer: the panel window could not be made\r\n");
        return 0;
    }
    return window->handle();
}
