#pragma once
// The native face of a top-level window of the system layer: a frameless Qt widget that keeps
// the window's picture in a backing image, sends the window Paint for the parts that became
// invalid, and turns pointer, wheel and key input into the window's messages.

#include "platform/core/window.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

namespace velmora::platform {

class QtBackend;

class NativeWindow final : public QWidget {
public:
    NativeWindow(QtBackend&, WindowHandle);

    WindowHandle handle() const { return m_handle; }
    // The window is gone from the system layer: no message is sent any more.
    void detach() { m_handle = 0; }

    QImage& backing();
    void invalidate(QRegion const&);
    void paint_invalid();
    bool start_caption_move();
    void set_flag(Qt::WindowType, bool on);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    LResult send(unsigned message, WParam = 0, LParam = 0);
    void send_key(QKeyEvent*, bool down);

    QtBackend& m_backend;
    WindowHandle m_handle;
    QImage m_backing;
    QRegion m_invalid;
    QPoint m_press_global;
    QPoint m_drag_offset;
    void begin_pending_move();

    bool m_dragging { false };
    // A caption move asked for on a press, started once the pointer moves with the button held.
    bool m_move_pending { false };
};

} // namespace velmora::platform
