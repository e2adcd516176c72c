/*
 * Turns Qt drag-and-drop on a player window into a DropFiles message. The constructor finds the
 * window's widget through the Qt back end and installs this object as its event filter.
 * eventFilter accepts drags that carry URLs as copies, and turns a drop's URLs into a DroppedFiles
 * record that it hands to the window by address.
 */
#include "modules/PlayList/drop_target.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "platform/gui/native_window.h"
#include "platform/gui/qt_backend.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace velmora::playlist {

namespace {

std::vector<std::string> paths_of(QMimeData const* data)
{
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (QUrl const& url : data->urls()) {
        // A local file URL becomes a file-system path; any other URL, such as a stream address,
        // keeps its full text.
        QString const text = url.isLocalFile() ? url.toLocalFile() : url.toString();
        if (!text.isEmpty())
            paths.push_back(common::from_utf8(text.toStdString()));
    }
    return paths;
}

} // namespace

DropTarget::DropTarget(platform::WindowHandle window)
    : m_window(window)
{
    auto* backend = platform::QtBackend::current();
    QWidget* widget = backend ? backend->native_window(window) : nullptr;
    if (!widget)
        return;
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

// Qt takes a destroyed filter off the window it watched, whichever of the two goes first.
DropTarget::~DropTarget() = default;

bool DropTarget::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData() && drag->mimeData()->hasUrls()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        // Returning true consumes drag events even when they are not accepted, so the widget
        // itself never sees them.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        DroppedFiles dropped { paths_of(drop->mimeData()), drop->position().toPoint().x(),
            drop->position().toPoint().y() };
        if (dropped.paths.empty())
            return true;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The record lives in this stack frame, so it is valid only while the window handles this
        // message.
        platform::send_message(m_window, messages::DropFiles, 0, reinterpret_cast<platform::LParam>(&dropped));
        return true;
    }
    default:
        return false;
    }
}

} // namespace velmora::playlist
