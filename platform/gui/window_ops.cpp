/*
 * Carries out a skinned window's requests on its Qt widget. Each call looks up the NativeWindow
 * through the current QtBackend, answers neutrally when there is none, and otherwise forwards
 * geometry, mask, flags, title, cursor and repaint requests to the widget. WindowSurface opens a
 * QPainter on the window's backing image for one drawing pass and asks for an update of the drawn
 * area when it is destroyed. The screen queries read the primary screen and give fixed answers
 * without one, and window_face returns the backing cut to the window's shape.
 */
#include "platform/gui/window_ops.h"

#include "platform/gui/code_page_text.h"
#include "platform/gui/native_window.h"
#include "platform/gui/qt_backend.h"

#include <QGuiApplication>
#include <QScreen>

namespace velmora::platform {
namespace {

NativeWindow* native(WindowHandle handle)
{
    // With no back end, every lookup gives null.
    auto* backend = QtBackend::current();
    return backend ? backend->native_window(handle) : nullptr;
}

} // namespace

QRegion to_qregion(Region const& region)
{
    QRegion result;
    // Rect keeps right and bottom edges while QRect takes a size, so each rectangle is converted
    // through width and height; the union of the bands is the mask.
    for (Rect rect : region.rects())
        result += QRect(rect.left, rect.top, rect.width(), rect.height());
    return result;
}

QWidget* native_widget(WindowHandle handle)
{
    return native(handle);
}

Rect window_rect(WindowHandle handle)
{
    auto* window = native(handle);
    if (!window)
        return {};
    QRect geometry = window->geometry();
    return Rect::from_size(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

Size client_size(WindowHandle handle)
{
    auto* window = native(handle);
    return window ? Size { window->width(), window->height() } : Size {};
}

bool move_window(WindowHandle handle, Rect screen_rect)
{
    auto* window = native(handle);
    if (!window)
        return false;
    // A size below one pixel, as from an empty or inverted rectangle, is raised to one.
    window->setGeometry(
        screen_rect.left, screen_rect.top, std::max(1, screen_rect.width()), std::max(1, screen_rect.height()));
    return true;
}

Point client_to_screen(WindowHandle handle, Point point)
{
    auto* window = native(handle);
    if (!window)
        return point;
    QPoint global = window->mapToGlobal(QPoint(point.x, point.y));
    return { global.x(), global.y() };
}

bool set_window_region(WindowHandle handle, Region const& region, bool redraw)
{
    auto* window = native(handle);
    if (!window)
        return false;
    // clearMask makes the whole rectangle the shape again, which is what an empty region means
    // here.
    if (region.is_empty())
        window->clearMask();
    else
        window->setMask(to_qregion(region));
    if (redraw)
        window->invalidate(QRegion(window->rect()));
    return true;
}

bool set_window_topmost(WindowHandle handle, bool topmost)
{
    auto* window = native(handle);
    if (!window)
        return false;
    window->set_flag(Qt::WindowStaysOnTopHint, topmost);
    return true;
}

bool set_window_opacity(WindowHandle handle, double opacity)
{
    auto* window = native(handle);
    if (!window)
        return false;
    window->setWindowOpacity(std::clamp(opacity, 0.0, 1.0));
    return true;
}

bool set_tool_window(WindowHandle handle, bool tool)
{
    auto* window = native(handle);
    if (!window)
        return false;
    window->set_flag(Qt::Tool, tool);
    return true;
}

bool set_desktop_title(WindowHandle handle, std::string_view title)
{
    auto* window = native(handle);
    if (!window)
        return false;
    window->setWindowTitle(to_qstring(title));
    return true;
}

bool set_foreground_window(WindowHandle handle)
{
    auto* window = native(handle);
    if (!window)
        return false;
    window->raise();
    window->activateWindow();
    return true;
}

bool set_window_cursor(WindowHandle handle, CursorShape shape)
{
    auto* window = native(handle);
    if (!window)
        return false;
    // Any shape other than Wait and SizeHorizontal, Arrow included, gets the arrow cursor.
    window->setCursor(shape == CursorShape::Wait   ? Qt::WaitCursor
            : shape == CursorShape::SizeHorizontal ? Qt::SizeHorCursor
                                                   : Qt::ArrowCursor);
    return true;
}

bool start_caption_move(WindowHandle handle)
{
    auto* window = native(handle);
    return window && window->start_caption_move();
}

void invalidate_window(WindowHandle handle, std::optional<Rect> area)
{
    auto* window = native(handle);
    if (!window)
        return;
    // Without an area, the whole client rectangle is marked.
    window->invalidate(area ? QRegion(area->left, area->top, area->width(), area->height()) : QRegion(window->rect()));
}

void update_window(WindowHandle handle)
{
    if (auto* window = native(handle))
        window->repaint();
}

WindowSurface::WindowSurface(WindowHandle handle, Rect drawn)
    : WindowSurface(handle)
{
    // Delegation has already opened the painter, so the drawn area only narrows what the
    // destructor asks to update.
    m_drawn = drawn;
}

WindowSurface::WindowSurface(WindowHandle handle)
    : m_window(handle)
{
    if (auto* window = native(handle)) {
        m_painter.begin(&window->backing());
    } else {
        // Without a native window, the drawing goes to a one-pixel scratch image, so callers draw
        // through the same surface and the result is discarded.
        m_scratch = QImage(1, 1, QImage::Format_RGB32);
        m_painter.begin(&m_scratch);
    }
    m_surface.emplace(m_painter);
}

WindowSurface::~WindowSurface()
{
    // The DrawingSurface was built over m_painter, so it is dropped before the painter ends, and
    // the painter ends before the update so the backing holds the finished drawing.
    m_surface.reset();
    m_painter.end();
    // The window is looked up again, so one closed while the surface was open is left alone.
    auto* window = native(m_window);
    if (!window)
        return;
    if (m_drawn)
        window->update(QRect(m_drawn->left, m_drawn->top, m_drawn->width(), m_drawn->height()));
    else
        window->update();
}

Size screen_size()
{
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QSize size = screen->geometry().size();
    return { size.width(), size.height() };
}

std::vector<Rect> screen_rects()
{
    std::vector<Rect> rects;
    auto* primary = QGuiApplication::primaryScreen();
    auto add = [&](QScreen const* screen) {
        QRect const area = screen->geometry();
        rects.push_back(Rect::from_size(area.x(), area.y(), area.width(), area.height()));
    };
    if (primary)
        add(primary);
    // The primary screen was added first, so it is skipped here and appears once.
    for (auto const* screen : QGuiApplication::screens())
        if (screen != primary)
            add(screen);
    return rects;
}

qreal screen_pixel_ratio()
{
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

int screen_dots_per_inch()
{
    auto* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
}

qreal window_pixel_ratio(WindowHandle handle)
{
    auto* window = native(handle);
    return window ? window->devicePixelRatioF() : screen_pixel_ratio();
}

QImage window_face(WindowHandle handle)
{
    auto* window = native(handle);
    if (!window)
        return {};
    // Pending invalid areas are painted first, so the image shows the current state rather than
    // the last paint.
    window->paint_invalid();
    QImage face = window->backing().convertToFormat(QImage::Format_ARGB32);
    // An empty mask means no shape was set, so the whole rectangle counts.
    QRegion shape = window->mask().isEmpty() ? QRegion(window->rect()) : window->mask();
    qreal ratio = face.devicePixelRatio();
    // The image is in device pixels while the mask is in logical ones, so each pixel is divided by
    // the ratio before the test: at ratio 2, pixel (10, 6) tests logical point (5, 3). Pixels
    // outside the shape become fully transparent zero.
    for (int y = 0; y < face.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
        for (int x = 0; x < face.width(); ++x)
            if (!shape.contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio))))
                line[x] = 0;
    }
    return face;
}

} // namespace velmora::platform
