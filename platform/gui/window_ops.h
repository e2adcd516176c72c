#pragma once
// What a skinned window asks of its native window: place, shape, paint, show and move it.
// Every function takes a window handle of the system layer and works on the GUI thread; for a
// handle without a native window (no GUI back end, or not top-level) it does nothing and
// answers neutrally (an empty rectangle, false).
//
// Painting follows the desktop model: invalidate_window marks an area, and the window's handler
// then receives Paint with a DrawingSurface* in wParam that draws into the marked area. Between
// paints a handler may draw at once through window_surface(), a surface obtained for the
// window and released at the end of its scope; what it draws stays on the window until the
// next Paint covers it.

#include "platform/core/window.h"
#include "platform/gui/drawing_surface.h"
#include "platform/gui/region.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <optional>
#include <vector>

class QWidget;

namespace velmora::platform {

// The window's rectangle in screen coordinates (frameless: the client area is the window).
Rect window_rect(WindowHandle);
Size client_size(WindowHandle);
bool move_window(WindowHandle, Rect screen_rect);
Point client_to_screen(WindowHandle, Point);

// The window's shape; an empty region gives the window back its full rectangle.
bool set_window_region(WindowHandle, Region const&, bool redraw);
bool set_window_topmost(WindowHandle, bool);
bool set_window_opacity(WindowHandle, double opacity); // 0..1
// A tool window (popup, bar) has no task-bar entry.
bool set_tool_window(WindowHandle, bool);
// The title the desktop shows in its task bar and window list, a text of the active code page.
// The caption, by which the window is found, stays as it is.
bool set_desktop_title(WindowHandle, std::string_view);
bool set_foreground_window(WindowHandle);
enum class CursorShape { Arrow, Wait, SizeHorizontal };
bool set_window_cursor(WindowHandle, CursorShape);

// Moves the window with the pointer as if its caption had been pressed: by the window manager
// when it offers that, otherwise by following the pointer until the button is released. Call
// it while handling LeftButtonDown.
bool start_caption_move(WindowHandle);

void invalidate_window(WindowHandle, std::optional<Rect> area = std::nullopt);
// Paints the invalid area now instead of on the next loop turn.
void update_window(WindowHandle);

// A drawing surface for one update of the window's face. An update that draws one area
// (a spectrum frame) names it: only that part of the window is shown again.
class WindowSurface {
public:
    explicit WindowSurface(WindowHandle);
    WindowSurface(WindowHandle, Rect drawn);
    ~WindowSurface();
    WindowSurface(WindowSurface const&) = delete;
    WindowSurface& operator=(WindowSurface const&) = delete;

    DrawingSurface& surface() { return *m_surface; }
    operator DrawingSurface&() { return *m_surface; }

private:
    WindowHandle m_window;
    std::optional<Rect> m_drawn;
    QImage m_scratch; // where the drawing goes when the window has no face
    QPainter m_painter;
    std::optional<DrawingSurface> m_surface;
};

// The primary screen.
Size screen_size();
// Every screen's rectangle on the desktop, the primary one first; empty without a GUI.
std::vector<Rect> screen_rects();
qreal screen_pixel_ratio();
int screen_dots_per_inch();
qreal window_pixel_ratio(WindowHandle);

QRegion to_qregion(Region const&);

// The native widget of a window (to embed a child in it, or to drive it in tests); null when
// the window has none.
QWidget* native_widget(WindowHandle);

// The window's face as it stands (what the screen shows inside its shape), for tests and
// screenshots; null without a native window.
QImage window_face(WindowHandle);

} // namespace velmora::platform
