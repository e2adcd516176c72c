/*
 * Exposes a MediaPlayerPort on a D-Bus connection as an MPRIS media player object, answering
 * introspection with fixed XML and routing each method call by interface to the root, player or
 * properties handlers. Property values are rebuilt from the port on every read; only the current
 * track's record is cached, keyed by track number. After every handled call, and whenever the
 * owner calls refresh(), the current player properties are compared with the last snapshot told,
 * and differences go out as PropertiesChanged, plus Seeked when the position jumped. publish()
 * must run first: it registers the object, takes a name and records the baseline snapshot.
 */
#include "player/mpris/mpris_service.h"

#include "common/messages.h"
#include "common/trace.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace velmora::mpris {

namespace {

using namespace messages;

// Interface name used both to route incoming Get/GetAll/Set calls and as the interface of the
// PropertiesChanged signal.
constexpr char const* properties_interface = "org.freedesktop.DBus.Properties";
// Object path reported as mpris:trackid when no track is current, and returned by track_path for
// track number 0.
constexpr char const* no_track_path = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// A position further than this from where playing on would have taken it is a seek.
constexpr std::int64_t seek_tolerance_us = 1'500'000;

// Returned unchanged by introspect for any path; the members listed here are the ones the handlers
// below answer, so a member added to a handler belongs here too.
constexpr char const* introspection = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="readwrite"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Shuffle" type="b" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)";

// Stopped shares the fallback return, so any value outside the three enumerators also reads as
// "Stopped".
QString status_text(PlaybackStatus status)
{
    switch (status) {
    case PlaybackStatus::Playing:
        return "Playing";
    case PlaybackStatus::Paused:
        return "Paused";
    case PlaybackStatus::Stopped:
        break;
    }
    return "Stopped";
}

// set_property also uses this mapping in reverse to parse a requested LoopStatus, so reading and
// writing the property always agree on the texts.
QString loop_text(LoopStatus loop)
{
    switch (loop) {
    case LoopStatus::Playlist:
        return "Playlist";
    case LoopStatus::Track:
        return "Track";
    case LoopStatus::None:
        break;
    }
    return "None";
}

// Every wrong-signature or unknown-property failure goes through here, so callers see one error
// name for all of them.
QDBusMessage invalid_arguments(QDBusMessage const& call, QString const& why)
{
    return call.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", why);
}

QString from_utf8(std::string const& text)
{
    // The length comes from the std::string's size rather than a terminator, so embedded NUL bytes
    // do not shorten the text.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Returns the service only once both the object and a bus name are held; on failure the reason
// comes back as text and nothing stays registered.
std::expected<std::unique_ptr<MprisService>, std::string> MprisService::publish(
    QDBusConnection bus, MediaPlayerPort& port)
{
    if (!bus.isConnected())
        return std::unexpected("no session bus: " + bus.lastError().message().toStdString());
    // Built with new because the constructor is private; the unique_ptr frees the service on every
    // early return.
    std::unique_ptr<MprisService> service(new MprisService(bus, port));
    // The object is registered before any name is requested, so a client that sees the name appear
    // can call the object at once.
    if (!bus.registerVirtualObject(object_path, service.get()))
        return std::unexpected(
            "the media player object cannot be registered: " + bus.lastError().message().toStdString());
    // Another player of ours holds the name: the instance takes a name of its own.
    for (QString const& name : { QString(bus_name), QString("%1.instance%2").arg(bus_name).arg(getpid()) })
        if (bus.registerService(name)) {
            // The first name that registers wins; with process id 4242 the fallback would be
            // "org.mpris.MediaPlayer2.velmora.instance4242".
            service->m_name = name;
            break;
        }
    // An empty name means neither candidate could be taken; the object registered above is
    // withdrawn so a failed publish leaves nothing on the bus.
    if (service->m_name.isEmpty()) {
        bus.unregisterObject(object_path);
        return std::unexpected("the bus name " + std::string(bus_name) + " cannot be taken");
    }
    // Takes the first snapshot, which sends nothing but gives later refresh calls a baseline to
    // compare against.
    service->refresh();
    return service;
}

MprisService::MprisService(QDBusConnection bus, MediaPlayerPort& port)
    : m_bus(std::move(bus))
    , m_port(port)
{ }

// The name is released before the object is unregistered, so the name is gone before the object it
// leads to.
MprisService::~MprisService()
{
    if (!m_name.isEmpty())
        m_bus.unregisterService(m_name);
    m_bus.unregisterObject(object_path);
}

QString MprisService::introspect(QString const&) const
{
    return introspection;
}

// Every value is fixed, which is why set_property treats each root property as read-only.
QVariantMap MprisService::root_properties() const
{
    return {
        { "CanQuit", true },
        { "CanRaise", true },
        { "HasTrackList", false },
        { "Identity", QString("Velmora") },
        { "DesktopEntry", QString("velmora") },
        { "SupportedUriSchemes", QStringList { "file", "http", "https", "mms", "mmst", "rtsp" } },
        { "SupportedMimeTypes",
            QStringList { "audio/mpeg", "audio/ogg", "audio/x-vorbis+ogg", "audio/x-wav", "audio/x-aiff",
                "audio/x-ms-wma", "audio/flac", "audio/x-opus+ogg", "audio/mp4" } },
    };
}

// Number 0 means no track; e.g. 7 gives "/org/velmora/track/7", the same text SetPosition compares
// its TrackId against.
QString MprisService::track_path(std::uint64_t number) const
{
    return number ? QString("/org/velmora/track/%1").arg(number) : QString(no_track_path);
}

QVariantMap MprisService::metadata()
{
    std::uint64_t const number = m_port.track_number();
    // A new track number, or no cached record, triggers a fresh read; number 0 caches nullopt
    // without asking the port.
    if (number != m_track_cached || !m_track) {
        m_track_cached = number;
        m_track = number ? m_port.track() : std::nullopt;
    } else if (auto fresh = m_port.track()) {
        m_track = std::move(fresh); // a stream's title, tags and lyrics arrive after the start
    }
    // With no track only the trackid key is sent, pointing at the NoTrack path.
    if (!m_track)
        return { { "mpris:trackid", QVariant::fromValue(QDBusObjectPath(no_track_path)) } };
    Track const& track = *m_track;
    QVariantMap map {
        { "mpris:trackid", QVariant::fromValue(QDBusObjectPath(track_path(number))) },
        { "xesam:title", from_utf8(track.title) },
        { "xesam:url", from_utf8(track.url) },
    };
    // Optional keys are left out rather than sent empty: the artist as a one-element list, the
    // length only when positive.
    if (!track.artist.empty())
        map.insert("xesam:artist", QStringList { from_utf8(track.artist) });
    if (!track.album.empty())
        map.insert("xesam:album", from_utf8(track.album));
    if (track.length_us > 0)
        map.insert("mpris:length", static_cast<qlonglong>(track.length_us));
    if (!track.art_url.empty())
        map.insert("mpris:artUrl", from_utf8(track.art_url));
    if (!track.lyrics.empty())
        map.insert("xesam:asText", from_utf8(track.lyrics));
    return map;
}

// Rebuilt from the port on each call, so refresh, Get and GetAll all see the port's state at that
// moment.
QVariantMap MprisService::player_properties()
{
    // CanSeek follows whether a track number is current, the same test seek_by makes before
    // seeking.
    bool const has_track = m_port.track_number() != 0;
    // Rate and its bounds are fixed at 1.0, and a port volume of 1.3 is reported as 1.0 after
    // clamping into [0, 1].
    return {
        { "PlaybackStatus", status_text(m_port.status()) },
        { "LoopStatus", loop_text(m_port.loop_status()) },
        { "Rate", 1.0 },
        { "Shuffle", m_port.shuffle() },
        { "Metadata", metadata() },
        { "Volume", std::clamp(m_port.volume(), 0.0, 1.0) },
        { "Position", static_cast<qlonglong>(m_port.position_us()) },
        { "MinimumRate", 1.0 },
        { "MaximumRate", 1.0 },
        { "CanGoNext", true },
        { "CanGoPrevious", true },
        { "CanPlay", true },
        { "CanPause", true },
        { "CanSeek", has_track },
        { "CanControl", true },
    };
}

void MprisService::refresh()
{
    // The position is read once more here, apart from the Position entry, together with the time,
    // so the expected position can be projected on the next call.
    Snapshot now { player_properties(), m_port.position_us(), std::chrono::steady_clock::now() };
    // The first call only records the baseline and sends nothing.
    if (!m_told) {
        m_told = std::move(now);
        return;
    }
    QVariantMap changed;
    // Position is skipped because it moves all the time; jumps in it are told through Seeked
    // instead. Every other key goes out whenever its value differs from the last one told, so a
    // metadata change sends the whole new map.
    for (auto it = now.player.cbegin(); it != now.player.cend(); ++it)
        if (it.key() != "Position" && m_told->player.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    if (!changed.isEmpty()) {
        auto signal = QDBusMessage::createSignal(object_path, properties_interface, "PropertiesChanged");
        // The invalidated list stays empty because each changed value is sent in full.
        signal << QString(player_interface) << changed << QStringList();
        m_bus.send(signal);
    }
    // Playing on moves the position by the time that passed; anything else is a seek (the seek
    // keys, the seek bar, a song starting again).
    bool const same_track = now.player.value("Metadata") == m_told->player.value("Metadata");
    bool const was_playing = m_told->player.value("PlaybackStatus") == "Playing";
    auto const elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(now.taken - m_told->taken).count();
    // Example: told 10 s while playing, 2 s later the expected position is 12 s; 12.5 s is within
    // tolerance, while 30 s or 0 s sends Seeked. While paused or stopped the expected position
    // stays the old one.
    std::int64_t const expected = m_told->position_us + (was_playing ? elapsed_us : 0);
    if (same_track && std::llabs(now.position_us - expected) > seek_tolerance_us)
        emit_seeked(now.position_us);
    // Replaced after every comparison so the next one, elapsed time included, starts from what was
    // just told.
    m_told = std::move(now);
}

void MprisService::emit_seeked(std::int64_t position_us)
{
    auto signal = QDBusMessage::createSignal(object_path, player_interface, "Seeked");
    signal << static_cast<qlonglong>(position_us);
    m_bus.send(signal);
}

bool MprisService::handleMessage(QDBusMessage const& message, QDBusConnection const& connection)
{
    // Other message types and other paths return false and are left to Qt.
    if (message.type() != QDBusMessage::MethodCallMessage || message.path() != object_path)
        return false;
    QString const interface = message.interface();
    QDBusMessage reply;
    if (interface == properties_interface)
        reply = call_properties(message);
    else if (interface == root_interface)
        reply = call_root(message);
    else if (interface == player_interface)
        reply = call_player(message);
    else if (interface.isEmpty()) {
        // A call without an interface is tried as a player method first and falls back to the root
        // interface only when the player handlers did not know the member.
        reply = call_player(message);
        if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName().endsWith("UnknownMethod"))
            reply = call_root(message);
    } else
        reply = message.createErrorReply(
            "org.freedesktop.DBus.Error.UnknownInterface", QString("no interface %1 here").arg(interface));
    // The reply goes out before refresh, so the caller's answer precedes any PropertiesChanged or
    // Seeked that the call caused.
    connection.send(reply);
    refresh();
    return true;
}

QDBusMessage MprisService::call_root(QDBusMessage const& call)
{
    QString const member = call.member();
    // Both take no arguments; Raise goes to the port's raise and Quit becomes CommandExit.
    if (member == "Raise" || member == "Quit") {
        if (!call.signature().isEmpty())
            return invalid_arguments(call, member + " takes no arguments");
        if (member == "Raise")
            m_port.raise();
        else
            m_port.command(CommandExit);
        return call.createReply();
    }
    return call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", QString("no method %1").arg(member));
}

QDBusMessage MprisService::call_player(QDBusMessage const& call)
{
    QString const member = call.member();
    QString const signature = call.signature();
    // Maps the argument-less methods to port commands; each is forwarded without looking at the
    // player's state.
    struct Plain {
        char const* name;
        unsigned command;
    };
    for (auto [name, command] : { Plain { "Next", CommandNext }, Plain { "Previous", CommandPrevious },
             Plain { "Stop", CommandStop }, Plain { "PlayPause", CommandPlayPause } })
        if (member == name) {
            if (!signature.isEmpty())
                return invalid_arguments(call, member + " takes no arguments");
            m_port.command(command);
            return call.createReply();
        }
    // Example: Pause while paused or stopped sends nothing, and Play while paused or stopped sends
    // CommandPlay; the reply is success either way.
    if (member == "Play" || member == "Pause") {
        if (!signature.isEmpty())
            return invalid_arguments(call, member + " takes no arguments");
        auto const status = m_port.status();
        // Pause only pauses and Play only plays: each leaves the other state alone.
        if (member == "Play" && status != PlaybackStatus::Playing)
            m_port.command(CommandPlay);
        if (member == "Pause" && status == PlaybackStatus::Playing)
            m_port.command(CommandPause);
        return call.createReply();
    }
    // The offset is relative to the current position and is handed to seek_by.
    if (member == "Seek") {
        if (signature != "x")
            return invalid_arguments(call, "Seek takes an offset (x) in microseconds");
        seek_by(call.arguments().at(0).toLongLong());
        return call.createReply();
    }
    if (member == "SetPosition") {
        if (signature != "ox")
            return invalid_arguments(call, "SetPosition takes a track (o) and a position (x)");
        auto const track = call.arguments().at(0).value<QDBusObjectPath>().path();
        std::int64_t const position = call.arguments().at(1).toLongLong();
        std::uint64_t const number = m_port.track_number();
        // A position for another track, or outside this one, is ignored.
        auto const current = m_port.track();
        // Accepted only when a track is current, the path matches its track_path, the position is
        // not negative and, with a known length (above 0), within it; e.g. length 180 s and
        // position 200 s is ignored, and the reply is still success.
        if (number && track == track_path(number) && position >= 0 && current
            && (current->length_us <= 0 || position <= current->length_us))
            m_port.seek_to(position);
        return call.createReply();
    }
    if (member == "OpenUri") {
        if (signature != "s")
            return invalid_arguments(call, "OpenUri takes a URI (s)");
        QUrl const uri(call.arguments().at(0).toString());
        QString const scheme = uri.scheme().toLower();
        // The scheme is compared lowercased; a file URI is handed over as a local path, the
        // network schemes as the full URI text, and anything else, a non-local file URI included,
        // gets NotSupported.
        if (scheme == "file" && uri.isLocalFile())
            m_port.open(uri.toLocalFile().toStdString());
        else if (scheme == "http" || scheme == "https" || scheme == "mms" || scheme == "mmst" || scheme == "rtsp")
            m_port.open(uri.toString().toStdString());
        else
            return call.createErrorReply("org.freedesktop.DBus.Error.NotSupported",
                QString("the scheme of %1 cannot be played").arg(uri.toString()));
        return call.createReply();
    }
    return call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", QString("no method %1").arg(member));
}

// Seeks relative to the port's position and does nothing when no track is current.
void MprisService::seek_by(std::int64_t offset_us)
{
    if (!m_port.track_number())
        return;
    // Clamped at zero: position 5 s with offset -10 s seeks to 0.
    std::int64_t const target = std::max<std::int64_t>(0, m_port.position_us() + offset_us);
    auto const current = m_port.track();
    // Past a known length the player moves on instead; e.g. length 180 s, position 170 s and
    // offset +20 s gives 190 s and sends CommandNext.
    if (current && current->length_us > 0 && target > current->length_us) {
        m_port.command(CommandNext);
        return;
    }
    m_port.seek_to(target);
}

QDBusMessage MprisService::call_properties(QDBusMessage const& call)
{
    QString const member = call.member();
    auto const arguments = call.arguments();
    // Resolves an interface name to its current property map; an unknown interface gives nullopt.
    auto properties_of = [&](QString const& interface) -> std::optional<QVariantMap> {
        if (interface == root_interface)
            return root_properties();
        if (interface == player_interface)
            return player_properties();
        return std::nullopt;
    };
    if (member == "Get") {
        // The signature is checked before the arguments are read, so the at() calls index
        // arguments that exist.
        if (call.signature() != "ss")
            return invalid_arguments(call, "Get takes an interface (s) and a property (s)");
        auto const properties = properties_of(arguments.at(0).toString());
        QString const name = arguments.at(1).toString();
        if (!properties || !properties->contains(name))
            return invalid_arguments(call, QString("no property %1.%2").arg(arguments.at(0).toString(), name));
        // Wrapped in QDBusVariant so the value goes out as a D-Bus variant, matching Get's "v"
        // return type.
        return call.createReply(QVariant::fromValue(QDBusVariant(properties->value(name))));
    }
    if (member == "GetAll") {
        if (call.signature() != "s")
            return invalid_arguments(call, "GetAll takes an interface (s)");
        auto const properties = properties_of(arguments.at(0).toString());
        // GetAll on an unknown interface answers with an empty map rather than an error.
        return call.createReply(properties ? *properties : QVariantMap {});
    }
    if (member == "Set") {
        if (call.signature() != "ssv")
            return invalid_arguments(call, "Set takes an interface (s), a property (s) and a value (v)");
        // The third argument arrives as a QDBusVariant and is unwrapped, so set_property sees the
        // plain value and its type.
        return set_property(call, arguments.at(0).toString(), arguments.at(1).toString(),
            arguments.at(2).value<QDBusVariant>().variant());
    }
    return call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", QString("no method %1").arg(member));
}

QDBusMessage MprisService::set_property(
    QDBusMessage const& call, QString const& interface, QString const& name, QVariant const& value)
{
    auto const read_only = [&] {
        return call.createErrorReply(
            "org.freedesktop.DBus.Error.PropertyReadOnly", QString("%1.%2 cannot be set").arg(interface, name));
    };
    // Each root property is read-only; a name not among them is InvalidArgs.
    if (interface == root_interface)
        return root_properties().contains(name) ? read_only() : invalid_arguments(call, "no property " + name);
    if (interface != player_interface)
        return invalid_arguments(call, "no interface " + interface);
    // Each writable property checks the exact metatype, so e.g. an integer volume is refused
    // rather than converted.
    auto const type = value.metaType();
    if (name == "Volume") {
        if (type != QMetaType::fromType<double>() || !std::isfinite(value.toDouble()))
            return invalid_arguments(call, "Volume is a number (d)");
        // Finite values are clamped, so 1.5 is stored as 1.0 and -0.2 as 0.0.
        m_port.set_volume(std::clamp(value.toDouble(), 0.0, 1.0));
        return call.createReply();
    }
    if (name == "Shuffle") {
        if (type != QMetaType::fromType<bool>())
            return invalid_arguments(call, "Shuffle is a boolean (b)");
        // The shuffle command is sent only when the wanted value differs from the port's current
        // one.
        if (value.toBool() != m_port.shuffle())
            m_port.command(CommandShuffle);
        return call.createReply();
    }
    if (name == "LoopStatus") {
        if (type != QMetaType::fromType<QString>())
            return invalid_arguments(call, "LoopStatus is a text (s)");
        QString const wanted = value.toString();
        std::optional<LoopStatus> loop;
        for (auto candidate : { LoopStatus::None, LoopStatus::Playlist, LoopStatus::Track })
            if (loop_text(candidate) == wanted)
                loop = candidate;
        if (!loop)
            return invalid_arguments(call, "LoopStatus is None, Playlist or Track");
        // The command is CommandRepeatOff offset by the LoopStatus's underlying value, so the
        // repeat commands must follow the enum's order; nothing is sent when the mode already
        // matches.
        if (*loop != m_port.loop_status())
            m_port.command(CommandRepeatOff + static_cast<unsigned>(*loop));
        return call.createReply();
    }
    // Any double is acknowledged but changes nothing, since Rate is fixed at 1.0.
    if (name == "Rate") {
        if (type != QMetaType::fromType<double>())
            return invalid_arguments(call, "Rate is a number (d)");
        return call.createReply(); // one rate only
    }
    // Any other existing player property is read-only; an unknown name is InvalidArgs.
    return player_properties().contains(name) ? read_only() : invalid_arguments(call, "no property " + name);
}

} // namespace velmora::mpris
