// A stand-in for the desktop's session services on a private bus (run it under
// dbus-run-session): a StatusNotifierWatcher that records the tray items that register, and a
// notification service that records every notice and answers with its number. It starts the
// program named after "--", writes what it sees to the log, one line each, and ends with the
// program's exit status. A line "activate" on its standard input clicks every tray item, as a
// desktop's tray does (the item's Activate method); a line "menu" reads the top level of every
// item's menu (com.canonical.dbusmenu), as a tray does before it shows the menu.
//
//   velmora-desktop-watcher --log FILE [--no-tray] -- PROGRAM [ARGUMENTS...]
//
// Log lines: "child PID", "tray item SERVICE", "notify REPLACES ID SUMMARY|BODY",
// "activated SERVICE" once the item has answered a click, "tray menu SERVICE: LABEL|LABEL|..."
// ("---" for a separator).

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

// Serves two session-bus objects for the GUI tests and logs what clients do with them.
// Notifications answers Notify with a number and records each notice. Watcher, unless --no-tray is
// given, records the tray items that register and, on request, clicks them or reads their menus.
// main parses the options, registers the objects, starts the program named after -- with its
// output forwarded, and exits with that program's status. Requests arrive as lines on standard
// input, read through a QSocketNotifier so the event loop never blocks, and each event becomes one
// flushed line in a log opened for appending.
QFile log_file;

// Flushed after every line, so a test polling the file sees each event as soon as it is logged,
// even if this process is later killed.
void log_line(QString const& line)
{
    log_file.write((line + "\n").toUtf8());
    log_file.flush();
}

// Answers the StatusNotifierWatcher calls that a tray item makes and the property reads a client
// may make. Items are kept in registration order, duplicates included, and they are the targets of
// activate and read_menus.
class Watcher final : public QDBusVirtualObject {
public:
    QString introspect(QString const&) const override
    {
        // The advertised XML is only for introspection; handleMessage dispatches on the member
        // name alone, whatever interface the call names.
        return QStringLiteral("<interface name=\"org.kde.StatusNotifierWatcher\">"
                              "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
                              "<method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>"
                              "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
                              "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
                              "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
                              "</interface>");
    }

    // A click on every registered item, at the top-left corner of the screen.
    void activate(QDBusConnection const& connection) const
    {
        for (auto const& item : m_items) {
            // The calls are synchronous, so each item's click has completed or failed before the
            // next item is clicked and before the next line on standard input is read.
            auto call = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
            call << 0 << 0;
            auto const reply = connection.call(call);
            // Only a reply message counts as activated; an error reply or a timeout is logged with
            // its message, so a test's failing wait shows the reason in the log.
            if (reply.type() == QDBusMessage::ReplyMessage)
                log_line("activated " + item);
            else
                log_line("activation failed " + item + ": " + reply.errorMessage());
        }
    }

    // Makes two calls per item. Properties.Get of the item's Menu property gives the object path
    // of its menu. GetLayout from parent 0 with recursion depth 1, asking for label and type, then
    // gives the top level only, with the layout as the reply's second argument after the revision.
    void read_menus(QDBusConnection const& connection) const
    {
        for (auto const& item : m_items) {
            auto get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
            // When an item has no Menu property or the call fails, the path comes out empty,
            // GetLayout then fails, and the logged line ends after the colon with no labels.
            auto const path = connection.call(get).arguments().value(0).value<QDBusVariant>().variant();
            auto layout = QDBusMessage::createMethodCall(item, path.value<QDBusObjectPath>().path(),
                QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
            layout << 0 << 1 << QStringList { QStringLiteral("label"), QStringLiteral("type") };
            auto const reply = connection.call(layout);
            log_line("tray menu " + item + ": " + top_level_labels(reply.arguments().value(1)).join(u'|'));
        }
    }

    bool handleMessage(QDBusMessage const& message, QDBusConnection const& connection) override
    {
        // Get and GetAll arrive as org.freedesktop.DBus.Properties calls and the registrations as
        // watcher calls, yet all of them are matched here by member name only.
        QString const member = message.member();
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            // The item's service name is kept exactly as sent and is later used as the destination
            // for Activate and for the menu calls.
            QString const item = message.arguments().value(0).toString();
            m_items << item;
            log_line("tray item " + item);
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            // Hosts are acknowledged but not recorded; IsStatusNotifierHostRegistered reports true
            // in any case.
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Get")) {
            // Properties.Get carries (interface, property), so the name is its second argument,
            // and the value goes back wrapped in a variant as Get's reply signature requires.
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(property(message.arguments().value(1).toString())))));
            return true;
        }
        if (member == QLatin1String("GetAll")) {
            // GetAll ignores the interface it was asked about and returns all three properties.
            QVariantMap all;
            for (auto const* name :
                { "RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion" })
                all.insert(QString::fromLatin1(name), property(QString::fromLatin1(name)));
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        return false;
    }

private:
    // The labels of a layout's children, a layout being (id, properties, children).
    static QStringList top_level_labels(QVariant const& layout)
    {
        QStringList labels;
        // A reply without a second argument, or one whose second argument is not a D-Bus
        // structure, as after a failed GetLayout, yields no labels.
        if (!layout.canConvert<QDBusArgument>())
            return labels;
        auto const argument = layout.value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> id >> properties;
        argument.beginArray();
        // Each child is a variant holding its own (id, properties, children) structure; only the
        // id and properties are read, because the top level needs nothing from the children's
        // children.
        while (!argument.atEnd()) {
            QDBusVariant child;
            argument >> child;
            auto const child_argument = child.variant().value<QDBusArgument>();
            int child_id = 0;
            QVariantMap child_properties;
            child_argument.beginStructure();
            child_argument >> child_id >> child_properties;
            // A separator is logged as ---, and any other entry by its label, which is empty when
            // it has none.
            if (child_properties.value(QStringLiteral("type")).toString() == QLatin1String("separator"))
                labels << QStringLiteral("---");
            else
                labels << child_properties.value(QStringLiteral("label")).toString();
        }
        argument.endArray();
        argument.endStructure();
        return labels;
    }

    // The items come back as a string list, matching the as type in the introspection data;
    // ProtocolVersion and any unknown name answer 0.
    QVariant property(QString const& name) const
    {
        if (name == QLatin1String("RegisteredStatusNotifierItems"))
            return m_items;
        if (name == QLatin1String("IsStatusNotifierHostRegistered"))
            return true;
        return 0;
    }

    QStringList m_items;
};

// Answers Notify by logging the replaces id, the id it assigns, the summary and the body, and
// replies with that id.
class Notifications final : public QDBusVirtualObject {
public:
    QString introspect(QString const&) const override
    {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Notifications\">"
            "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/></method>"
            "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
            "</interface>");
    }

    bool handleMessage(QDBusMessage const& message, QDBusConnection const& connection) override
    {
        QString const member = message.member();
        if (member == QLatin1String("Notify")) {
            auto const arguments = message.arguments();
            uint const replaces = arguments.value(1).toUInt();
            // A nonzero replaces id is given back unchanged; otherwise ids count up from 1. The
            // first notice, sent with replaces 0, logs "notify 0 1 Sung Song|Tester", and a notice
            // that replaces it logs "notify 1 1 ...", as the tray test expects.
            uint const id = replaces ? replaces : ++m_last;
            log_line(QStringLiteral("notify %1 %2 %3|%4")
                         .arg(replaces)
                         .arg(id)
                         .arg(arguments.value(3).toString(), arguments.value(4).toString()));
            connection.send(message.createReply(QVariant::fromValue(id)));
            return true;
        }
        if (member == QLatin1String("GetCapabilities")) {
            // The capability list holds body alone.
            connection.send(message.createReply(QStringList { QStringLiteral("body") }));
            return true;
        }
        if (member == QLatin1String("GetServerInformation")) {
            // GetServerInformation and CloseNotification are answered even though the
            // introspection data does not list them; a close leaves no line in the log.
            connection.send(message.createReply(QVariantList { QStringLiteral("watcher"),
                QStringLiteral("velmora tests"), QStringLiteral("1"), QStringLiteral("1.2") }));
            return true;
        }
        if (member == QLatin1String("CloseNotification")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    // The last id handed out, 0 until the first notice that replaces nothing.
    uint m_last { 0 };
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString log_path;
    bool tray = true;
    // Options are read up to --. An unknown option is dropped silently, and --log without a value
    // leaves the path empty, which leads to the usage message.
    while (!arguments.isEmpty() && arguments.front() != QLatin1String("--")) {
        QString const option = arguments.takeFirst();
        if (option == QLatin1String("--log") && !arguments.isEmpty())
            log_path = arguments.takeFirst();
        else if (option == QLatin1String("--no-tray"))
            tray = false;
    }
    // arguments still starts with -- here, so a size of at least 2 means a program follows it. A
    // missing -- leaves the list empty.
    if (log_path.isEmpty() || arguments.size() < 2) {
        std::fprintf(stderr, "usage: velmora-desktop-watcher --log FILE [--no-tray] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    arguments.removeFirst(); // "--"
    log_file.setFileName(log_path);
    if (!log_file.open(QIODevice::Append | QIODevice::Text))
        return 2;

    auto bus = QDBusConnection::sessionBus();
    Watcher watcher;
    Notifications notifications;
    // Notifications are served in every mode. If registration fails there is no usable session
    // bus, and the child is never started.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "velmora-desktop-watcher: no session bus to serve on\n");
        return 2;
    }
    // With --no-tray no StatusNotifierWatcher service exists on the bus, which is how the tests
    // make a desktop without a tray.
    if (tray
        && (!bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher)
            || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))))
        return 2;

    // Requests on the standard input, a line each; its end leaves the watcher running.
    QSocketNotifier requests(STDIN_FILENO, QSocketNotifier::Read);
    // Holds the bytes of an unfinished line between reads, since one read may end mid-line or
    // carry several lines.
    QByteArray pending;
    QObject::connect(&requests, &QSocketNotifier::activated, &application, [&] {
        char buffer[256];
        auto const count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input or on a read error the notifier is switched off; left on, it would keep
        // reporting the descriptor as readable.
        if (count <= 0) {
            requests.setEnabled(false);
            return;
        }
        pending.append(buffer, count);
        for (auto end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            // Requests are trimmed, so CR LF endings work too; unknown lines are dropped once
            // consumed.
            auto const request = pending.left(end).trimmed();
            if (request == "activate")
                watcher.activate(bus);
            else if (request == "menu")
                watcher.read_menus(bus);
            pending.remove(0, end + 1);
        }
    });

    QProcess child;
    // ForwardedChannels passes the child's output straight through to the watcher's own standard
    // output and error.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&child, &QProcess::finished, &application,
        [&](int code, QProcess::ExitStatus status) { application.exit(status == QProcess::NormalExit ? code : 1); });
    child.start(arguments.takeFirst(), arguments);
    // A program that cannot start ends the watcher with 2, and no child line is logged.
    if (!child.waitForStarted())
        return 2;
    // Logged before the event loop runs, so this line comes ahead of any tray or notice line from
    // this run; the GUI tests read the player's PID from it.
    log_line(QStringLiteral("child %1").arg(child.processId()));
    return application.exec();
}
