#pragma once
// The player on the desktop's session bus as a media player (MPRIS 2): the name
// org.mpris.MediaPlayer2.velmora with the object /org/mpris/MediaPlayer2 carrying the root
// interface org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player. The desktop's sound
// menu, its media keys and tools such as playerctl drive the player through it.
//
// Every call is checked against its signature: a caller passing wrong argument types gets the
// D-Bus error InvalidArgs, an unknown method UnknownMethod, a read-only property PropertyReadOnly;
// nothing reaches the player. refresh() compares what the desktop was last told with the
// player's state and sends PropertiesChanged (and Seeked for a jump in the position); the player
// calls it after handling anything that may change its state.
//
// GUI thread only: Qt hands the bus's calls to the object's thread.

#include "player/mpris/media_player_port.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace velmora::mpris {

inline constexpr char const* object_path = "/org/mpris/MediaPlayer2";
inline constexpr char const* root_interface = "org.mpris.MediaPlayer2";
inline constexpr char const* player_interface = "org.mpris.MediaPlayer2.Player";
inline constexpr char const* bus_name = "org.mpris.MediaPlayer2.velmora";

class MprisService final : public QDBusVirtualObject {
public:
    // Registers the object and takes the bus name (with ".instance<pid>" when another process
    // holds it). An error when there is no bus or the object cannot be registered.
    static std::expected<std::unique_ptr<MprisService>, std::string> publish(QDBusConnection, MediaPlayerPort&);
    ~MprisService() override;

    QString bus_name_taken() const { return m_name; }
    void refresh();

    // QDBusVirtualObject.
    QString introspect(QString const& path) const override;
    bool handleMessage(QDBusMessage const&, QDBusConnection const&) override;

private:
    MprisService(QDBusConnection, MediaPlayerPort&);

    struct Snapshot {
        QVariantMap player;
        std::int64_t position_us { 0 };
        std::chrono::steady_clock::time_point taken;
    };

    QVariantMap root_properties() const;
    QVariantMap player_properties();
    QVariantMap metadata();
    QString track_path(std::uint64_t number) const;

    QDBusMessage call_root(QDBusMessage const&);
    QDBusMessage call_player(QDBusMessage const&);
    QDBusMessage call_properties(QDBusMessage const&);
    QDBusMessage set_property(QDBusMessage const&, QString const& interface, QString const& name, QVariant const&);
    void seek_by(std::int64_t offset_us);
    void emit_seeked(std::int64_t position_us);

    QDBusConnection m_bus;
    MediaPlayerPort& m_port;
    QString m_name;
    std::optional<Snapshot> m_told;
    std::uint64_t m_track_cached { 0 };
    std::optional<Track> m_track;
};

} // namespace velmora::mpris
