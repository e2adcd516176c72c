#include "platform/gui/gui_session.h"

#include "platform/core/backend.h"
#include "platform/gui/global_hot_keys.h"
#include "platform/gui/qt_backend.h"

#include <QApplication>

namespace velmora::platform {
namespace {

// Qt keeps references to the arguments for the application's lifetime.
int application_argc = 1;
char application_name[] = "velmora";
char* application_argv[] = { application_name, nullptr };

} // namespace

GuiSession::GuiSession()
{
    // Shaped windows need X11's shape extension: prefer XWayland under a Wayland session.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Our windows show small areas again many times a second (the strip, the spectrum, the
    // desktop lyric's sweep). Through X's shared memory every such flush makes Qt wait for the
    // server's completion event, which wakes two threads for nothing; the areas are small enough
    // to travel over the connection. A value the user set is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    if (!QCoreApplication::instance())
        m_owned_application = std::make_unique<QApplication>(application_argc, application_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    m_backend = std::make_unique<QtBackend>();
    install_backend(m_backend.get());
}

GuiSession::~GuiSession()
{
    release_hot_keys();
    install_backend(nullptr);
    m_backend.reset();
    m_owned_application.reset();
}

} // namespace velmora::platform
