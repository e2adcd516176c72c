/*
 * Gives one system-layer window handle a frameless Qt widget. Paint is sent only for the region
 * invalidated since the last paint, drawn into a backing image that is then copied to the screen.
 * Qt input, resize, move, close and activation events become the window's messages through send,
 * which holds the back end's EventScope. Caption drags are deferred: the press is recorded, the
 * first motion starts the move, and the release is swallowed. After detach, send does nothing and
 * returns 0.
 */
#include "platform/gui/native_window.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "platform/gui/drawing_surface.h"
#include "platform/gui/input.h"
#include "platform/gui/qt_backend.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace velmora::platform {
namespace {

namespace msg = velmora::messages;

// Packs held buttons and Shift or Control into the message flags; other modifiers are not
// represented, so Shift with the left button gives MouseShift|MouseLeftButton.
WParam key_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WParam flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MouseLeftButton;
    if (buttons & Qt::RightButton)
        flags |= MouseRightButton;
    if (buttons & Qt::MiddleButton)
        flags |= MouseMiddleButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= MouseShift;
    if (modifiers & Qt::ControlModifier)
        flags |= MouseControl;
    return flags;
}

// The widget-local position, rounded to whole pixels and packed by point_lparam.
LParam position_of(QSinglePointEvent const* event)
{
    QPoint point = event->position().toPoint();
    return point_lparam(point.x(), point.y());
}

} // namespace

NativeWindow::NativeWindow(QtBackend& backend, WindowHandle handle)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_backend(backend)
    , m_handle(handle)
{
    // Without a button held, mouseMoveEvent fires only with tracking on, so MouseMove reaches the
    // window on plain hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The backing image covers every pixel on each paint, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

LResult NativeWindow::send(unsigned message, WParam wparam, LParam lparam)
{
    // A detached window (handle 0) gets nothing, and the caller sees 0.
    if (!m_handle)
        return 0;
    QtBackend::EventScope scope(m_backend);
    return send_message(m_handle, message, wparam, lparam);
}

QImage& NativeWindow::backing()
{
    qreal ratio = devicePixelRatioF();
    // Physical pixels: a 200x100 widget at ratio 1.5 wants a 300x150 image.
    QSize wanted = size() * ratio;
    if (m_backing.size() != wanted || m_backing.devicePixelRatio() != ratio) {
        // expandedTo keeps at least 1x1 pixels for a zero-sized widget; a new image is black and
        // wholly invalid, so the next paint_invalid redraws all of it.
        m_backing = QImage(wanted.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_backing.setDevicePixelRatio(ratio);
        m_backing.fill(Qt::black);
        m_invalid = QRegion(rect());
    }
    return m_backing;
}

void NativeWindow::invalidate(QRegion const& area)
{
    // Parts outside the widget are dropped from the invalid region, while Qt's repaint is
    // scheduled for the bounding rectangle.
    m_invalid += area.intersected(rect());
    update(area.boundingRect());
}

void NativeWindow::paint_invalid()
{
    // Called first so a size change reallocates and invalidates the image before the region is
    // checked.
    QImage& image = backing();
    if (m_invalid.isEmpty() || !m_handle)
        return;
    // The region is cleared before Paint is sent, so areas invalidated by the handler are kept for
    // the next paint instead of being wiped.
    QRegion area = m_invalid;
    m_invalid = QRegion();
    QPainter painter(&image);
    painter.setClipRegion(area);
    DrawingSurface surface(painter);
    // The surface's address travels in wparam and lives only for this send, so a handler cannot
    // keep it.
    send(msg::Paint, reinterpret_cast<WParam>(&surface));
}

void NativeWindow::paintEvent(QPaintEvent*)
{
    paint_invalid();
    QPainter painter(this);
    // The whole image is copied each time; only the invalid parts were redrawn into it.
    painter.drawImage(QPointF(0, 0), backing());
}

void NativeWindow::resizeEvent(QResizeEvent*)
{
    // The image is resized before Size is sent, so the handler and the full repaint see the new
    // dimensions.
    backing();
    invalidate(QRegion(rect()));
    send(msg::Size, 0, point_lparam(width(), height()));
}

void NativeWindow::moveEvent(QMoveEvent*)
{
    send(msg::Move, 0, point_lparam(x(), y()));
}

void NativeWindow::showEvent(QShowEvent*)
{
    invalidate(QRegion(rect()));
}

void NativeWindow::set_flag(Qt::WindowType flag, bool on)
{
    // Changing a window flag hides a visible widget, so it is shown again to keep its visibility.
    bool shown = isVisible();
    setWindowFlag(flag, on);
    if (shown)
        show();
}

// The move begins with the pointer's first motion while the button is still down, not at the
// press: a window manager asked to move a window after a tap has already ended waits for a
// release that never comes, and the window follows the pointer until the next click.
bool NativeWindow::start_caption_move()
{
    m_move_pending = true;
    // The press point's offset from the window's top-left, used when the window has to follow the
    // pointer by hand.
    m_drag_offset = m_press_global - pos();
    return true;
}

void NativeWindow::begin_pending_move()
{
    m_move_pending = false;
    // windowHandle may be null before the native window exists, and startSystemMove returns false
    // where the platform cannot move the window itself.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // No window manager to move us: follow the pointer until the button goes up.
    m_dragging = true;
}

void NativeWindow::mousePressEvent(QMouseEvent* event)
{
    // Recorded on every press, before the message is sent, so a caption move requested by the
    // press handler knows where it began.
    m_press_global = event->globalPosition().toPoint();
    unsigned message = event->button() == Qt::LeftButton ? msg::LeftButtonDown
        : event->button() == Qt::RightButton             ? msg::RightButtonDown
                                                         : 0u;
    // Other buttons, such as middle, send nothing.
    if (message)
        send(message, key_flags(event->buttons(), event->modifiers()), position_of(event));
}

void NativeWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_press_global = event->globalPosition().toPoint();
    unsigned message = event->button() == Qt::LeftButton ? msg::LeftButtonDoubleClick
        : event->button() == Qt::RightButton             ? msg::RightButtonDoubleClick
                                                         : 0u;
    if (message)
        send(message, key_flags(event->buttons(), event->modifiers()), position_of(event));
}

void NativeWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if ((m_dragging || m_move_pending) && event->button() == Qt::LeftButton) {
        // The move ends with the button (or never began: a tap); the window sees no release,
        // as after a caption drag.
        m_dragging = false;
        m_move_pending = false;
        return;
    }
    unsigned message = event->button() == Qt::LeftButton ? msg::LeftButtonUp
        : event->button() == Qt::RightButton             ? msg::RightButtonUp
                                                         : 0u;
    if (message)
        send(message, key_flags(event->buttons(), event->modifiers()), position_of(event));
}

void NativeWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_move_pending) {
        // A motion without the left button means the release was not seen here, so the pending
        // move is dropped and this motion is reported normally.
        if (!event->buttons().testFlag(Qt::LeftButton)) {
            m_move_pending = false; // the release went elsewhere
        } else if (event->globalPosition().toPoint() != m_press_global) {
            begin_pending_move();
            // With a system move under way the window manager follows the pointer; otherwise this
            // motion already moves the window below.
            if (!m_dragging)
                return;
        } else {
            return;
        }
    }
    if (m_dragging) {
        // Keeps the press point under the pointer: a press at (500,300) on a window at (400,250)
        // gives offset (100,50), so the pointer at (520,310) puts the window at (420,260).
        move(event->globalPosition().toPoint() - m_drag_offset);
        return;
    }
    send(msg::MouseMove, key_flags(event->buttons(), event->modifiers()), position_of(event));
}

void NativeWindow::wheelEvent(QWheelEvent* event)
{
    // Vertical delta only, in eighths of a degree (120 per notch); horizontal scrolling is not
    // reported.
    int delta = event->angleDelta().y();
    QPoint global = event->globalPosition().toPoint();
    WParam flags = key_flags(event->buttons(), event->modifiers());
    // The delta's 16 bits go in the high half of wparam, so -120 becomes 0xFF88 there, with the
    // flags in the low half; unlike button messages, the position is global.
    send(msg::MouseWheel, (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | flags,
        point_lparam(global.x(), global.y()));
}

void NativeWindow::leaveEvent(QEvent*)
{
    send(msg::MouseLeave);
}

void NativeWindow::send_key(QKeyEvent* event, bool down)
{
    unsigned key = virtual_key(*event);
    note_held_modifiers(*event);
    // Alt, and keys pressed with it, are system keys, as the desktop reports them.
    bool alt = event->modifiers().testFlag(Qt::AltModifier) || key == VkMenu;
    // Repeat count 1 in the low bits; bit 30 marks an auto-repeat, and a release sets bits 30 and
    // 31.
    LParam details = 1 | (event->isAutoRepeat() ? LParam(1) << 30 : 0) | (down ? 0 : LParam(3) << 30);
    if (key)
        send(down ? (alt ? msg::SystemKeyDown : msg::KeyDown) : msg::KeyUp, key, details);
    // Releases and Alt chords produce no Char; keys with no virtual-key code still produce
    // characters.
    if (!down || alt)
        return;
    // The characters of the key, one message per byte of the active code page as desktop
    // programs receive them.
    std::string text = common::from_utf8(event->text().toStdString());
    // Control bytes are dropped except Enter, Backspace, Tab and Escape; bytes 0x80 and up pass as
    // code page characters.
    for (unsigned char byte : text)
        if (byte >= 0x20 || byte == '\r' || byte == '\b' || byte == '\t' || byte == 0x1B)
            send(msg::Char, byte, details);
}

void NativeWindow::keyPressEvent(QKeyEvent* event)
{
    send_key(event, true);
}

void NativeWindow::keyReleaseEvent(QKeyEvent* event)
{
    send_key(event, false);
}

void NativeWindow::closeEvent(QCloseEvent* event)
{
    // Closing is the window's decision: it may destroy itself in its Close handler.
    event->ignore();
    send(msg::Close);
}

void NativeWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        send(msg::Activate, isActiveWindow() ? 1 : 0);
    QWidget::changeEvent(event);
}

} // namespace velmora::platform
