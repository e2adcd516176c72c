/*
 * Draws the program icon in code and wraps a desktop tray icon and a minimise watch for the main
 * window. TrayIcon makes its QSystemTrayIcon on the first show() when the desktop has a tray, and
 * turns clicks on it into a tray-toggle command posted to the main window. set_menu and
 * set_tooltip do nothing until that first show. MinimiseWatch filters the widget's events and
 * calls its callback once the window has become minimised.
 */
#include "player/app/tray_icon.h"

#include "common/messages.h"
#include "common/trace.h"
#include "platform/gui/code_page_text.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace velmora::app {

namespace {

// The logo of the default skins: a note on a round badge in the accent colour.
QPixmap logo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Drawing happens in a 24-unit square scaled to the pixmap, so at size 48 every coordinate
    // below is doubled.
    painter.scale(size / 24.0, size / 24.0);
    QColor const accent(0x5A, 0x67, 0xF2);
    QLinearGradient gradient(0, 0, 24, 24);
    gradient.setColorAt(0, accent);
    gradient.setColorAt(1, accent.darker(125));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // The badge is inset one unit on each side: a 22-unit circle centred on 12,12.
    painter.drawEllipse(QRectF(1, 1, 22, 22));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(9.5, 16), 3, 2.4);
    QPen stem(Qt::white, 2);
    stem.setCapStyle(Qt::RoundCap);
    painter.setPen(stem);
    painter.drawLine(QPointF(12.2, 16), QPointF(12.2, 6.5));
    painter.drawLine(QPointF(12.2, 6.5), QPointF(16.5, 8.5));
    return pixmap;
}

} // namespace

QIcon program_icon()
{
    QIcon icon;
    // One pixmap for each common tray and window size, so the desktop can pick a size instead of
    // scaling.
    for (int size : { 16, 22, 24, 32, 48, 64, 128 })
        icon.addPixmap(logo(size));
    return icon;
}

TrayIcon::TrayIcon(platform::WindowHandle main_window)
    : m_window(main_window)
{ }

TrayIcon::~TrayIcon() = default;

bool TrayIcon::desktop_has_tray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show(QMenu* context_menu)
{
    // Without a tray nothing is made; m_icon stays null and set_menu, set_tooltip and shown() stay
    // inert.
    if (!desktop_has_tray()) {
        common::trace("the desktop has no tray: no tray icon\r\n");
        return;
    }
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(program_icon());
        m_icon->setToolTip(QStringLiteral("Velmora"));
        // The lambda captures the window handle by value, and the icon is the connection's
        // context, so the connection ends with the icon.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
            [window = m_window](QSystemTrayIcon::ActivationReason reason) {
                // Only a single left click or a middle click toggles; the context menu handles the
                // right click, and a double click is ignored.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
                    platform::post_message(window, messages::Command, messages::CommandTrayToggle);
            });
    }
    // The menu is set on every show, so a later call with another menu replaces the old one.
    m_icon->setContextMenu(context_menu);
    m_icon->show();
    common::trace("tray icon shown\r\n");
}

void TrayIcon::set_menu(QMenu* context_menu)
{
    if (m_icon)
        m_icon->setContextMenu(context_menu);
}

void TrayIcon::set_tooltip(std::string_view text)
{
    if (m_icon)
        m_icon->setToolTip(text.empty() ? QStringLiteral("Velmora") : platform::to_qstring(text));
}

bool TrayIcon::shown() const
{
    return m_icon && m_icon->isVisible();
}

MinimiseWatch::MinimiseWatch(QWidget* window, std::function<void()> minimised)
    : m_window(window)
    , m_minimised(std::move(minimised))
{
    window->installEventFilter(this);
}

MinimiseWatch::~MinimiseWatch()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool MinimiseWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only a state change that leaves the window minimised counts; restoring or maximising does
    // not.
    if (watched == m_window && event->type() == QEvent::WindowStateChange && m_window->isMinimized()) {
        // After the event: the window's state is the desktop's by then.
        QTimer::singleShot(0, this, [this] {
            if (m_window && m_window->isMinimized() && m_minimised)
                m_minimised();
        });
    }
    // Returning false lets the event reach the window as usual.
    return false;
}

} // namespace velmora::app
