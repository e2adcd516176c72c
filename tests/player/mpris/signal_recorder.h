/*
 * Subscribes at construction to two MPRIS signals on the player's object path, from any sender on
 * the given bus, and appends each delivery in arrival order to a public vector that tests read
 * afterwards.
 */
#pragma once
// Records the media player's signals as a desktop's sound menu would receive them.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace velmora::mpris::test {

class SignalRecorder final : public QObject {
    Q_OBJECT

public:
    explicit SignalRecorder(QDBusConnection bus)
    {
        // The empty service name matches any sender, so the player is heard whatever bus name it
        // owns; each SLOT signature must match its slot's parameters.
        bus.connect({}, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
            SLOT(properties_changed(QString, QVariantMap, QStringList)));
        bus.connect(
            {}, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "Seeked", this, SLOT(seeked(qlonglong)));
    }

    // One entry per Player-interface PropertiesChanged: only the changed properties, in arrival
    // order.
    std::vector<QVariantMap> changes;
    std::vector<qlonglong> seeks;

public Q_SLOTS:
    // Changes on other interfaces are dropped, and the names of invalidated properties are
    // ignored.
    void properties_changed(QString const& interface, QVariantMap const& changed, QStringList const&)
    {
        if (interface == "org.mpris.MediaPlayer2.Player")
            changes.push_back(changed);
    }
    // Positions as Seeked carries them, in MPRIS's microseconds.
    void seeked(qlonglong position) { seeks.push_back(position); }
};

} // namespace velmora::mpris::test
