/*
 * Keeps a map from identifiers to shortcuts and mirrors it to the desktop portal over D-Bus.
 * connect probes the portal, then requests a session. Each request subscribes to its Response
 * signal before the call is made, so the answer cannot arrive unheard. bind and release only edit
 * the map and are merged into one BindShortcuts call on the next loop turn, which waits until the
 * session handle has arrived. Activated signals for this session are mapped back to an identifier
 * and passed to the Pressed callback.
 */
#include "platform/gui/portal_shortcuts.h"

#include "common/trace.h"
#include "platform/gui/key_symbols.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTimer>
#include <cstring>

namespace velmora::platform {

namespace {

constexpr char const* portal_service = "org.freedesktop.portal.Desktop";
constexpr char const* portal_path = "/org/freedesktop/portal/desktop";
constexpr char const* shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
constexpr char const* request_interface = "org.freedesktop.portal.Request";
constexpr char const* shortcut_prefix = "velmora-hotkey-";
// The version probe blocks the caller for at most this long.
constexpr int probe_timeout_ms = 2000;

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Marshals one entry as a D-Bus structure: the id, then the property dictionary, in the same order
// the reader below expects.
QDBusArgument& operator<<(QDBusArgument& argument, PortalShortcut const& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument const& operator>>(QDBusArgument const& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace velmora::platform

// Declared here and registered in register_types, so a QList of entries can go into a QVariant and
// be marshalled as a(sa{sv}).
Q_DECLARE_METATYPE(velmora::platform::PortalShortcut)
Q_DECLARE_METATYPE(QList<velmora::platform::PortalShortcut>)

namespace velmora::platform {

namespace {

void register_types()
{
    // A function-local static runs the registration once, however many portals are connected.
    static bool const registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    (void)registered;
}

// The session handle comes as an object path or, from older portals, as a string.
QString path_text(QVariant const& value)
{
    // Only a value that really holds an object path is read as one; a string or anything else goes
    // through toString.
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

std::expected<std::unique_ptr<PortalShortcuts>, std::string> PortalShortcuts::connect(
    QDBusConnection bus, Pressed pressed)
{
    if (!bus.isConnected())
        return std::unexpected("no session bus");
    // Reading the interface's version property succeeds only where the portal implements
    // GlobalShortcuts, so it serves as the probe.
    auto probe = QDBusMessage::createMethodCall(portal_service, portal_path, "org.freedesktop.DBus.Properties", "Get");
    probe << QString(shortcuts_interface) << QString("version");
    QDBusReply<QDBusVariant> const version = bus.call(probe, QDBus::Block, probe_timeout_ms);
    if (!version.isValid())
        return std::unexpected(
            "the desktop portal offers no GlobalShortcuts (" + version.error().message().toStdString() + ")");
    register_types();
    // The constructor is private, hence new rather than make_unique.
    std::unique_ptr<PortalShortcuts> portal(new PortalShortcuts(bus, std::move(pressed)));
    // Only the sending of CreateSession is checked; the session arrives later in session_created,
    // and has_session stays false until then.
    if (!portal->create_session())
        return std::unexpected("the desktop portal refused a GlobalShortcuts session");
    return portal;
}

PortalShortcuts::PortalShortcuts(QDBusConnection bus, Pressed pressed)
    : m_bus(std::move(bus))
    , m_pressed(std::move(pressed))
{
    // Activated is subscribed once for every session; activated filters out other sessions.
    m_bus.connect(portal_service, portal_path, shortcuts_interface, "Activated", this, SLOT(activated(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts()
{
    // Without a session nothing is closed; the close is asynchronous, so the destructor does not
    // wait for it.
    if (!m_session.isEmpty())
        m_bus.asyncCall(
            QDBusMessage::createMethodCall(portal_service, m_session, "org.freedesktop.portal.Session", "Close"));
}

QString PortalShortcuts::expect_response(QString const& token, char const* slot)
{
    // The portal's request path uses the unique bus name without its colon and with dots as
    // underscores: ':1.42' with token velmora_3 gives .../request/1_42/velmora_3.
    QString sender = m_bus.baseService().mid(1);
    sender.replace('.', '_');
    QString const path = QString("%1/request/%2/%3").arg(portal_path, sender, token);
    m_bus.connect(portal_service, path, request_interface, "Response", this, slot);
    return path;
}

bool PortalShortcuts::create_session()
{
    // Each request gets a fresh token, and so its own path and Response subscription.
    QString const token = QString("velmora_%1").arg(++m_next_token);
    expect_response(token, SLOT(session_created(uint, QVariantMap)));
    auto call = QDBusMessage::createMethodCall(portal_service, portal_path, shortcuts_interface, "CreateSession");
    call << QVariantMap { { "handle_token", token }, { "session_handle_token", QString("velmora_session") } };
    // True when the message was queued on the bus, not when the portal agreed.
    return m_bus.send(call);
}

void PortalShortcuts::session_created(uint response, QVariantMap const& results)
{
    // On a nonzero response m_session stays empty, so bindings keep waiting and activations are
    // ignored.
    if (response != 0) {
        common::trace("hot keys: the desktop portal gave no session (response %u)\r\n", response);
        return;
    }
    m_session = path_text(results.value("session_handle"));
    // Shortcuts bound before the session existed are sent now.
    if (!m_shortcuts.empty())
        send_binding();
}

std::expected<void, std::string> PortalShortcuts::bind(int identifier, unsigned modifiers, unsigned virtual_key)
{
    auto const trigger = portal_trigger(modifiers, virtual_key);
    // An empty trigger means the combination has no name for the portal; the map is left
    // unchanged.
    if (trigger.empty())
        return std::unexpected("modifiers " + std::to_string(modifiers) + " and virtual key "
            + std::to_string(virtual_key) + " name no key");
    // Binding an identifier again replaces its shortcut.
    m_shortcuts[identifier] = { QString::fromStdString(trigger),
        QString("Velmora %1").arg(QString::fromStdString(key_text(modifiers, virtual_key))) };
    schedule_binding();
    return {};
}

bool PortalShortcuts::release(int identifier)
{
    // An unknown identifier returns false and schedules nothing.
    if (!m_shortcuts.erase(identifier))
        return false;
    schedule_binding();
    return true;
}

void PortalShortcuts::schedule_binding()
{
    // Calls in one turn share one timer: three binds give one BindShortcuts listing all three.
    if (m_binding_scheduled)
        return;
    m_binding_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_binding_scheduled = false;
        send_binding();
    });
}

void PortalShortcuts::send_binding()
{
    if (m_session.isEmpty())
        return; // bound when the session arrives
    QList<PortalShortcut> list;
    // The whole current map is sent each time, each id being the prefix plus the identifier, such
    // as velmora-hotkey-7.
    for (auto const& [identifier, shortcut] : m_shortcuts)
        list.push_back({ QString("%1%2").arg(shortcut_prefix).arg(identifier),
            { { "description", shortcut.description }, { "preferred_trigger", shortcut.trigger } } });
    QString const token = QString("velmora_%1").arg(++m_next_token);
    expect_response(token, SLOT(shortcuts_bound(uint, QVariantMap)));
    auto call = QDBusMessage::createMethodCall(portal_service, portal_path, shortcuts_interface, "BindShortcuts");
    // In BindShortcuts' order: session object path, shortcut list, an empty parent window, and
    // options with the handle token.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(list) << QString()
         << QVariantMap { { "handle_token", token } };
    m_bus.send(call);
}

void PortalShortcuts::shortcuts_bound(uint response, QVariantMap const&)
{
    if (response == 0)
        common::trace("hot keys: the desktop portal bound %zu keys\r\n", m_shortcuts.size());
    else
        common::trace("hot keys: the desktop portal did not bind the keys (response %u)\r\n", response);
}

// Activated(o session, s shortcut, t timestamp, a{sv} options).
void PortalShortcuts::activated(QDBusMessage const& signal)
{
    auto const arguments = signal.arguments();
    // Anything not shaped like Activated is ignored.
    if (signal.signature() != "osta{sv}" || arguments.size() != 4)
        return;
    QString const session = arguments.at(0).value<QDBusObjectPath>().path();
    QString const shortcut = arguments.at(1).toString();
    // Activations of other sessions or of shortcuts not named by this code are dropped.
    if (session != m_session || !shortcut.startsWith(shortcut_prefix))
        return;
    bool number = false;
    // The text after the prefix must parse as a number still in the map: velmora-hotkey-7 gives 7,
    // but after 7 is released it is ignored.
    int const identifier = shortcut.mid(static_cast<int>(std::strlen(shortcut_prefix))).toInt(&number);
    if (number && m_shortcuts.contains(identifier))
        m_pressed(identifier);
}

} // namespace velmora::platform
