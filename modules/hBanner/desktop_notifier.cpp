/*
 * Sends song notices to the desktop's notification service over the session bus. The state the
 * asynchronous answers update sits in a shared State that each answer's handler holds only weakly,
 * so an answer arriving after the notifier is gone changes nothing. The constructor asks for the
 * server's capabilities to learn whether it reads markup in the body. show sends at once or parks
 * the text while a Notify call is out; each Notify answer records the notice id to replace and
 * sends the parked text.
 */
#include "modules/hBanner/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>
#include <vector>

namespace velmora::banner {

namespace {

constexpr char const* service = "org.freedesktop.Notifications";
constexpr char const* path = "/org/freedesktop/Notifications";
constexpr char const* interface = "org.freedesktop.Notifications";
constexpr int server_default_timeout = -1;

} // namespace

NoticeText notice_text(QString const& first, QString const& second, bool body_markup)
{
    // A single text becomes the summary unescaped, since only the body is ever escaped.
    if (second.isEmpty())
        return { first, {} };
    return { second, body_markup ? first.toHtmlEscaped() : first };
}

struct DesktopNotifier::State {
    std::uint32_t shown_id { 0 }; // the notice the next one replaces
    bool sending { false };
    std::optional<NoticeText> waiting;
    bool body_markup { true }; // until the server says otherwise
    // Answers still on their way: they go with the notifier (and the module's code with it).
    std::vector<QPointer<QDBusPendingCallWatcher>> pending;
};

DesktopNotifier::DesktopNotifier()
    : m_state(std::make_shared<State>())
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Until this answer comes, body_markup stays true, so bodies sent before it are escaped.
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(service, path, interface, "GetCapabilities")));
    m_state->pending.emplace_back(watcher);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [state = std::weak_ptr(m_state)](QDBusPendingCallWatcher* call) {
            QDBusPendingReply<QStringList> const reply = *call;
            if (auto alive = state.lock(); alive && reply.isValid())
                alive->body_markup = reply.value().contains(QStringLiteral("body-markup"));
            call->deleteLater();
        });
}

DesktopNotifier::~DesktopNotifier()
{
    // Deleting the watchers still alive disconnects their handlers, so the handler in send, which
    // calls this->send, cannot run after the notifier is gone.
    for (auto& watcher : m_state->pending)
        delete watcher.data();
}

bool DesktopNotifier::show(QString const& first, QString const& second)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    auto const text = notice_text(first, second, m_state->body_markup);
    if (m_state->sending) {
        // A newer notice overwrites one already waiting; only the latest is sent when the answer
        // comes.
        m_state->waiting = text;
        return true;
    }
    send(text);
    return true;
}

void DesktopNotifier::send(NoticeText const& text)
{
    auto message = QDBusMessage::createMethodCall(service, path, interface, "Notify");
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("velmora"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-gnome.music"));
    // The replaces id is 0 for the first notice, asking for a new one; later notices carry the id
    // the last answer gave. The timeout of -1 leaves the duration to the server.
    message << QStringLiteral("Velmora") << m_state->shown_id << QStringLiteral("audio-x-generic") << text.summary
            << text.body << QStringList() << hints << server_default_timeout;
    m_state->sending = true;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message));
    // Watchers that deleteLater has already destroyed are null by now and are dropped, so the list
    // does not grow with every notice.
    std::erase_if(m_state->pending, [](auto const& pending) { return pending.isNull(); });
    m_state->pending.emplace_back(watcher);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [this, state = std::weak_ptr(m_state)](QDBusPendingCallWatcher* call) {
            QDBusPendingReply<std::uint32_t> const reply = *call;
            // The watcher is scheduled for deletion before the state check, so it goes even when
            // the notifier is gone.
            call->deleteLater();
            auto alive = state.lock();
            if (!alive)
                return;
            alive->sending = false;
            // A failed call keeps the old id but still clears sending, so the waiting notice goes
            // out anyway.
            if (reply.isValid())
                alive->shown_id = reply.value();
            if (auto next = std::exchange(alive->waiting, std::nullopt))
                send(*next);
        });
}

} // namespace velmora::banner
