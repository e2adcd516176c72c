/*
 * Keeps the process's desktop-wide hot keys in one lazily built service and turns each press into
 * a posted hot-key message. The first registration chooses how to reach the desktop, X11 key grabs
 * or portal shortcuts, and keeps that choice until everything is released. Each registration gets
 * a fresh number, and the grab or binding is made under that number. A press reports the number
 * back, and the service looks it up to find the window, identifier and keys to post. The three
 * free functions only forward to the single instance.
 */
#include "platform/gui/global_hot_keys.h"

#include "common/messages.h"
#include "common/trace.h"
#include "platform/gui/portal_shortcuts.h"
#include "platform/gui/x11_key_grabs.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

namespace velmora::platform {

namespace {

struct Registration {
    WindowHandle window;
    int identifier;
    unsigned modifiers;
    unsigned virtual_key;
};

// The process's hot keys: one desktop connection, and each registration under a number of its
// own, since two windows may use the same identifier.
class HotKeyService {
public:
    static HotKeyService& instance()
    {
        static HotKeyService service;
        return service;
    }

    std::expected<void, std::string> add(WindowHandle window, int identifier, unsigned modifiers, unsigned virtual_key)
    {
        // Removing any earlier registration of this window and identifier first is what makes a
        // second registration replace the first. A failed add therefore leaves the pair
        // unregistered.
        remove(window, identifier);
        if (!is_window(window))
            return std::unexpected("no window to send the hot key to");
        ensure_desktop();
        // Numbers only grow and are never reused, so a late press for a released binding finds
        // nothing in the map.
        int const number = ++m_last_number;
        // When neither connection exists, this message, set by ensure_desktop, is the result.
        std::expected<void, std::string> result = std::unexpected(m_unavailable);
        if (m_x11) {
            result = m_x11->grab(number, modifiers, virtual_key);
            // The grabs' replies may have queued events that the socket will not announce again.
            QTimer::singleShot(0, m_notifier.get(), [this] { read_x11(); });
        } else if (m_portal) {
            result = m_portal->bind(number, modifiers, virtual_key);
        }
        if (result)
            m_registrations[number] = { window, identifier, modifiers, virtual_key };
        return result;
    }

    bool remove(WindowHandle window, int identifier)
    {
        // Since add removes before it inserts, at most one entry matches. Only one of the two
        // connections can exist, so only that one is told.
        for (auto it = m_registrations.begin(); it != m_registrations.end(); ++it)
            if (it->second.window == window && it->second.identifier == identifier) {
                if (m_x11)
                    m_x11->release(it->first);
                if (m_portal)
                    m_portal->release(it->first);
                m_registrations.erase(it);
                return true;
            }
        return false;
    }

    void release_all()
    {
        m_registrations.clear();
        // The notifier goes before the X11 connection, so it stops watching that connection's
        // descriptor first. Clearing m_chosen lets the next registration choose a desktop again.
        m_notifier.reset();
        m_x11.reset();
        m_portal.reset();
        m_chosen = false;
    }

private:
    void ensure_desktop()
    {
        if (m_chosen)
            return;
        m_chosen = true;
        QString const wanted = qEnvironmentVariable("VELMORA_HOT_KEYS");
        QString const platform = QGuiApplication::platformName();
        bool const wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        // A value of "none", or no override on a platform other than xcb or wayland, gives
        // nothing. A value of "portal", or no override with WAYLAND_DISPLAY set, tries the portal
        // first. Any other value, or a failed portal without the "portal" override, goes to X11
        // grabs.
        if (wanted == "none" || (wanted.isEmpty() && platform != "xcb" && platform != "wayland")) {
            m_unavailable = "no desktop to register hot keys with (the " + platform.toStdString() + " platform)";
            common::trace("hot keys: %s\r\n", m_unavailable.c_str());
            return;
        }
        if (wanted == "portal" || (wanted.isEmpty() && wayland)) {
            auto portal
                = PortalShortcuts::connect(QDBusConnection::sessionBus(), [this](int number) { pressed(number); });
            if (portal) {
                m_portal = std::move(*portal);
                common::trace("hot keys: through the desktop portal's GlobalShortcuts\r\n");
                return;
            }
            m_unavailable = portal.error();
            common::trace("hot keys: %s\r\n", m_unavailable.c_str());
            // An explicit portal request does not fall back to X11.
            if (wanted == "portal")
                return;
        }
        auto x11 = X11KeyGrabs::connect();
        if (!x11) {
            m_unavailable = x11.error();
            common::trace("hot keys: %s; no hot key can be registered\r\n", m_unavailable.c_str());
            return;
        }
        m_x11 = std::move(*x11);
        // X11 events arrive on the connection's socket, and the notifier reads them whenever it
        // becomes readable.
        m_notifier = std::make_unique<QSocketNotifier>(m_x11->fd(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read_x11(); });
        common::trace(wayland ? "hot keys: X11 key grabs; on this Wayland session they see only keys pressed while "
                                "an X window has the focus\r\n"
                              : "hot keys: X11 key grabs\r\n");
    }

    void read_x11()
    {
        if (m_x11)
            m_x11->read_events([this](int number) { pressed(number); });
    }

    void pressed(int number)
    {
        auto const found = m_registrations.find(number);
        if (found == m_registrations.end())
            return;
        auto const& key = found->second;
        // lParam packs the low 16 bits of the modifiers with the virtual key above them: Ctrl+Alt
        // (0x3) with 'N' (0x4E) gives 0x004E0003.
        post_message(key.window, messages::HotKey, static_cast<WParam>(key.identifier),
            static_cast<LParam>((key.modifiers & 0xFFFF) | (key.virtual_key & 0xFFFF) << 16));
    }

    bool m_chosen { false };
    std::string m_unavailable { "no desktop to register hot keys with" };
    std::unique_ptr<X11KeyGrabs> m_x11;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<PortalShortcuts> m_portal;
    std::map<int, Registration> m_registrations;
    int m_last_number { 0 };
};

} // namespace

std::expected<void, std::string> register_hot_key(
    WindowHandle window, int identifier, unsigned modifiers, unsigned virtual_key)
{
    return HotKeyService::instance().add(window, identifier, modifiers, virtual_key);
}

bool unregister_hot_key(WindowHandle window, int identifier)
{
    return HotKeyService::instance().remove(window, identifier);
}

void release_hot_keys()
{
    HotKeyService::instance().release_all();
}

} // namespace velmora::platform
