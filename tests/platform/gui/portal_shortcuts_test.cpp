// Hot keys through the desktop portal's GlobalShortcuts, against a portal of the test's own on a
// private session bus: the session is asked for, the shortcuts are bound in one call with
// their triggers, an activation reports its identifier, and a bus without the portal is an
// error.

#include "platform/gui/key_symbols.h"
#include "platform/gui/portal_shortcuts.h"
#include "tests/support/private_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace velmora::platform {
namespace {

using namespace std::chrono_literals;

constexpr char const* portal_path = "/org/freedesktop/portal/desktop";
constexpr char const* shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
// The session handle the fake returns from CreateSession. Activated signals are sent with it by
// default, and a different path stands for another program's session.
constexpr char const* session_path = "/org/freedesktop/portal/desktop/session/test/velmora_session";

// The portal as a desktop offers it, on a thread of its own as another process would be (the
// player waits for its first answer): answers each request on the request object the caller
// predicts from its token, and records what it was asked to bind.
class FakePortal final : public QDBusVirtualObject {
public:
    // The portal keeps its own connection so that activate can emit signals outside any incoming
    // call.
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    { }

    QString introspect(QString const&) const override { return {}; }

    bool handleMessage(QDBusMessage const& call, QDBusConnection const& connection) override
    {
        // Any Get call is answered with the unsigned value 1, whichever property was asked for.
        if (call.member() == "Get") {
            connection.send(call.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        // The options map is the last argument of each request, and its handle_token names the
        // request object.
        auto const options = qdbus_cast<QVariantMap>(call.arguments().last());
        // A unique bus name such as ":1.42" becomes "1_42", the form used in the request path the
        // caller predicts.
        QString sender = call.service().mid(1);
        sender.replace('.', '_');
        QString const request
            = QString("%1/request/%2/%3").arg(portal_path, sender, options.value("handle_token").toString());
        // The reply carries the request path and goes out before the Response signal, so the
        // caller already knows which object to listen on.
        connection.send(call.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        // The counters and the bound map are read from the test thread while this runs on the
        // portal thread, hence the lock.
        std::lock_guard const lock(m_mutex);
        if (call.member() == "CreateSession") {
            ++m_sessions;
            results.insert("session_handle", QString(session_path));
        } else if (call.member() == "BindShortcuts") {
            // Each BindShortcuts call replaces the whole recorded set. The second argument is an
            // array of (identifier, properties) structures, and only preferred_trigger is kept
            // from the properties.
            m_bound.clear();
            auto const list = call.arguments().at(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString id;
                QVariantMap properties;
                list.beginStructure();
                list >> id >> properties;
                list.endStructure();
                m_bound[id.toStdString()] = properties.value("preferred_trigger").toString().toStdString();
            }
            list.endArray();
            ++m_bindings;
        }
        auto response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        // Response code 0, followed by the results map, which is empty for any call other than
        // CreateSession.
        response << 0u << results;
        connection.send(response);
        return true;
    }

    void activate(QString const& shortcut, QString const& session = session_path)
    {
        // The Activated signal carries the session path, the shortcut identifier, a timestamp of 1
        // and empty options.
        auto signal = QDBusMessage::createSignal(portal_path, shortcuts_interface, "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(1) << QVariantMap {};
        m_bus.send(signal);
    }

    int sessions() const
    {
        std::lock_guard const lock(m_mutex);
        return m_sessions;
    }
    int bindings() const
    {
        std::lock_guard const lock(m_mutex);
        return m_bindings;
    }
    std::map<std::string, std::string> bound() const
    {
        std::lock_guard const lock(m_mutex);
        return m_bound;
    }

private:
    QDBusConnection m_bus;
    mutable std::mutex m_mutex;
    int m_sessions { 0 };
    int m_bindings { 0 };
    std::map<std::string, std::string> m_bound;
};

class PortalShortcutsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // They are static because QCoreApplication keeps references to argc and argv for its whole
        // life. Only one application object may exist per process, so later suites reuse it.
        static int argc = 1;
        static char name[] = "portal_tests";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override { ASSERT_TRUE(bus.running()); }
    void TearDown() override
    {
        // The named connections are dropped so that the next test can open the same names on a
        // fresh bus.
        QDBusConnection::disconnectFromBus("portal-desktop");
        QDBusConnection::disconnectFromBus("portal-player");
    }

    QDBusConnection connect(char const* name) const
    {
        return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), name);
    }

    // Runs the test thread's Qt events in slices of at most 10 ms until the condition holds or 5 s
    // pass. It returns the condition's last value.
    template<typename Condition> bool turn_until(Condition condition)
    {
        auto const deadline = std::chrono::steady_clock::now() + 5s;
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    velmora::test::PrivateBus bus;
};

TEST_F(PortalShortcutsTest, ShortcutsAreBoundInOneCallAndReportTheirIdentifiers)
{
    auto desktop = connect("portal-desktop");
    QThread portal_thread;
    FakePortal portal(desktop);
    // Moving the object gives the portal its own thread, so it can answer while the code under
    // test waits for a reply.
    portal.moveToThread(&portal_thread);
    portal_thread.start();
    // The destructor stops and joins the thread even when an ASSERT leaves the test early.
    struct Stop {
        QThread& thread;
        ~Stop()
        {
            thread.quit();
            thread.wait();
        }
    } const stop { portal_thread };
    ASSERT_TRUE(desktop.registerVirtualObject(portal_path, &portal));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.portal.Desktop"));

    std::vector<int> pressed;
    auto connected
        = PortalShortcuts::connect(connect("portal-player"), [&](int identifier) { pressed.push_back(identifier); });
    ASSERT_TRUE(connected) << connected.error();
    auto& shortcuts = **connected;
    // Identifier 21003 is bound as "velmora-hotkey-21003", with the trigger built from the
    // modifiers and key.
    ASSERT_TRUE(shortcuts.bind(21003, ModControl | ModAlt, 0x4E));
    ASSERT_TRUE(shortcuts.bind(21008, ModWin, 0xAF));
    // Both refusals are made before anything reaches the portal, which is why only two shortcuts
    // are expected.
    EXPECT_FALSE(shortcuts.bind(21009, ModControl, 0)) << "no key, no shortcut";
    EXPECT_FALSE(shortcuts.bind(21010, 0x10, 0x41)) << "unknown modifier flags";

    // The wait also needs two bound entries, since a bind may be sent before the second shortcut
    // has been added.
    ASSERT_TRUE(turn_until([&] { return portal.bindings() >= 1 && portal.bound().size() == 2; }));
    EXPECT_EQ(portal.sessions(), 1);
    EXPECT_EQ(portal.bound(),
        (std::map<std::string, std::string> {
            { "velmora-hotkey-21003", "CTRL+ALT+n" }, { "velmora-hotkey-21008", "LOGO+XF86AudioRaiseVolume" } }));
    EXPECT_TRUE(shortcuts.has_session());

    portal.activate("velmora-hotkey-21008");
    // Only the two activations that carry the program's prefix, an identifier it bound and its own
    // session count. The other three must be ignored, and the two that count must arrive in the
    // order they were sent.
    portal.activate("velmora-hotkey-99"); // not ours
    portal.activate("another-program", session_path);
    portal.activate("velmora-hotkey-21003", "/org/freedesktop/portal/desktop/session/other/s"); // another session
    portal.activate("velmora-hotkey-21003");
    ASSERT_TRUE(turn_until([&] { return pressed.size() >= 2; }));
    EXPECT_EQ(pressed, (std::vector<int> { 21008, 21003 }));

    // A release succeeds once and then has nothing left to release. It sends a new BindShortcuts
    // call, which the following lines wait for, and that call holds only the remaining shortcut.
    EXPECT_TRUE(shortcuts.release(21008));
    EXPECT_FALSE(shortcuts.release(21008));
    int const before = portal.bindings();
    ASSERT_TRUE(turn_until([&] { return portal.bindings() > before; }));
    EXPECT_EQ(portal.bound().size(), 1u);
    desktop.unregisterObject(portal_path);
}

TEST_F(PortalShortcutsTest, ABusWithoutThePortalIsAnError)
{
    // The private bus has no portal service, so the error names the missing interface.
    auto connected = PortalShortcuts::connect(connect("portal-player"), [](int) {});
    ASSERT_FALSE(connected);
    EXPECT_NE(connected.error().find("GlobalShortcuts"), std::string::npos) << connected.error();
    // A bus that cannot be reached gives an error before any portal call is made.
    auto nowhere = QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "portal-nowhere");
    auto const no_bus = PortalShortcuts::connect(nowhere, [](int) {});
    ASSERT_FALSE(no_bus);
    EXPECT_EQ(no_bus.error(), "no session bus");
    QDBusConnection::disconnectFromBus("portal-nowhere");
}

} // namespace
} // namespace velmora::platform
