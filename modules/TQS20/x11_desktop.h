#pragma once
// What the desktop lyric asks of an X11 desktop, answered sensibly elsewhere.

class QWidget;

namespace velmora::lyricdisplay {

// True when translucent windows show what lies beneath them: on X11 when a compositing manager
// owns the screen's _NET_WM_CM_S<n> selection; on Wayland always; offscreen always.
// VELMORA_DESK_LYRIC_DRAWING=shaped or =translucent decides instead (tests, benchmarks).
bool desktop_composites();

// Asks the window manager to leave the window out of task bars and pagers (X11; nothing
// elsewhere). Call it after the window has been shown.
void keep_out_of_task_bar(QWidget&);

} // namespace velmora::lyricdisplay
