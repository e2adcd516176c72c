#pragma once
// Desktop-wide keys on Wayland: the desktop portal's GlobalShortcuts interface on the session
// bus. The portal binds shortcuts per session and may ask the user first, so a binding is
// accepted at once and told to the desktop on the next loop turn (all current shortcuts in one
// call); what the desktop answers goes to the debug trace. A shortcut's activation reports its
// identifier.
//
// GUI thread only: replies and signals arrive through Qt's loop.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velmora::platform {

class PortalShortcuts final : public QObject {
    Q_OBJECT

public:
    using Pressed = std::function<void(int identifier)>;

    // The portal on this bus; an error when the bus is not there or offers no GlobalShortcuts.
    static std::expected<std::unique_ptr<PortalShortcuts>, std::string> connect(QDBusConnection, Pressed);
    ~PortalShortcuts() override;

    // Fails for a key without a symbol and for unknown modifier flags; otherwise the shortcut
    // is offered with the next binding.
    std::expected<void, std::string> bind(int identifier, unsigned modifiers, unsigned virtual_key);
    bool release(int identifier);

    bool has_session() const { return !m_session.isEmpty(); }

private Q_SLOTS:
    void session_created(uint response, QVariantMap const& results);
    void shortcuts_bound(uint response, QVariantMap const& results);
    void activated(QDBusMessage const&);

private:
    PortalShortcuts(QDBusConnection, Pressed);
    bool create_session();
    void schedule_binding();
    void send_binding();
    // The request object the portal will answer on, subscribed to before the call is made.
    QString expect_response(QString const& token, char const* slot);

    QDBusConnection m_bus;
    Pressed m_pressed;
    QString m_session;
    struct Shortcut {
        QString trigger;
        QString description;
    };
    std::map<int, Shortcut> m_shortcuts;
    bool m_binding_scheduled { false };
    unsigned m_next_token { 0 };
};

} // namespace velmora::platform
