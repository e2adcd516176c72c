// The media player on a private session bus, driven as the desktop drives it: busctl calls the
// methods and reads the properties, a second client calls every method with wrong argument
// types, and a listener receives PropertiesChanged and Seeked.

#include "common/messages.h"
#include "player/mpris/mpris_service.h"
#include "tests/player/mpris/signal_recorder.h"
#include "tests/support/private_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <gtest/gtest.h>

namespace velmora::mpris {
namespace {

using namespace messages;
using namespace std::chrono_literals;

// Stands in for the player. Each getter returns a public field the test sets, and each action only
// records what the service asked for, so a test sets the state, calls over the bus and compares
// the records. set_volume is the one action that changes state, so a later read gives the new
// level.
class FakePlayer final : public MediaPlayerPort {
public:
    PlaybackStatus status() override { return state; }
    std::uint64_t track_number() override { return number; }
    // Track number 0 means no song, and then track() is empty.
    std::optional<Track> track() override { return number ? std::optional(song) : std::nullopt; }
    std::int64_t position_us() override { return position; }
    double volume() override { return level; }
    bool shuffle() override { return shuffled; }
    LoopStatus loop_status() override { return loop; }
    void command(unsigned id) override { commands.push_back(id); }
    void seek_to(std::int64_t us) override { seeks.push_back(us); }
    void set_volume(double value) override { level = value; }
    void open(std::string const& path) override { opened.push_back(path); }
    void raise() override { ++raised; }

    PlaybackStatus state { PlaybackStatus::Stopped };
    std::uint64_t number { 1 };
    // In field order: URL, title, artist, album, length in microseconds (40 s), art URL and
    // lyrics. The metadata test expects them back as xesam:url, xesam:title, xesam:artist,
    // xesam:album, mpris:length, mpris:artUrl and xesam:asText.
    Track song {
        "file:///music/song.mp3",
        "Sung Song",
        "Tester",
        "First Album",
        40'000'000,
        "file:///cache/cover.jpg",
        "Line 1\nLine 2",
    };
    std::int64_t position { 0 };
    double level { 0.5 };
    bool shuffled { false };
    LoopStatus loop { LoopStatus::None };
    std::vector<unsigned> commands;
    std::vector<std::int64_t> seeks;
    std::vector<std::string> opened;
    int raised { 0 };
};

class MprisTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps a reference to argc and to the argv array, so both are static and
        // outlive it. The application is made once for the whole process and is never deleted.
        static int argc = 1;
        static char name[] = "mpris_tests";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            application = new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        ASSERT_TRUE(bus.running()) << "dbus-daemon could not start a private bus";
        // Each test uses a new connection name, because QDBusConnection hands back the existing
        // connection for a name already in use.
        connection_name = QString("mpris-test-%1").arg(++connections);
        auto connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), connection_name);
        ASSERT_TRUE(connection.isConnected());
        auto published = MprisService::publish(connection, player);
        ASSERT_TRUE(published) << published.error();
        service = std::move(*published);
        // The client is a separate connection and a second peer on the bus, so its calls travel
        // through the daemon like any other program's.
        client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), connection_name + "-client");
    }

    void TearDown() override
    {
        // The service is dropped while its connection still exists; then both connections are
        // closed by name.
        service.reset();
        QDBusConnection::disconnectFromBus(connection_name);
        QDBusConnection::disconnectFromBus(connection_name + "-client");
    }

    // busctl on the private bus; the test's loop turns meanwhile, so that the service answers.
    struct Outcome {
        int exit_code;
        std::string output;
        std::string error;
    };
    Outcome busctl(QStringList arguments)
    {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        // busctl --user finds the session bus through this variable, which here points it at the
        // private bus.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus.address()));
        process.setProcessEnvironment(environment);
        process.start("busctl", QStringList { "--user", "--" } + arguments); // "--": a negative offset is no option
        auto const deadline = std::chrono::steady_clock::now() + 10s;
        // The service answers from this thread, so events are processed while busctl runs; a plain
        // blocking wait would leave busctl's call unanswered. The 10-second deadline keeps a hung
        // busctl from holding up the test.
        while (process.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(5);
        }
        // busctl exits non-zero when its call is answered with an error, which is what the
        // negative checks below compare.
        return { process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString() };
    }
    Outcome call(QString const& interface, QString const& method, QStringList arguments = {})
    {
        return busctl(QStringList { "call", bus_name, object_path, interface, method } + arguments);
    }
    Outcome property(QString const& name)
    {
        return busctl({ "get-property", bus_name, object_path, player_interface, name });
    }

    // A call of the second client, answered while the loop turns.
    QDBusMessage client_call(QString const& interface, QString const& method, QVariantList arguments)
    {
        auto message = QDBusMessage::createMethodCall(bus_name, object_path, interface, method);
        message.setArguments(arguments);
        // BlockWithGui turns the event loop while waiting, which the service needs in order to
        // answer from this same thread; the wait gives up after 5000 ms.
        return client.call(message, QDBus::BlockWithGui, 5000);
    }

    void turn_loop(std::chrono::milliseconds time = 200ms)
    {
        // Lets queued signals and replies be delivered for a while, since nothing here waits for a
        // particular one.
        auto const until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static inline QCoreApplication* application { nullptr };
    static inline int connections { 0 };
    velmora::test::PrivateBus bus;
    QString connection_name;
    FakePlayer player;
    std::unique_ptr<MprisService> service;
    // An unconnected connection until SetUp assigns the client.
    QDBusConnection client { QString() };
};

TEST_F(MprisTest, TheDesktopsCallsBecomePlayerCommands)
{
    // The service got the well-known name it asked for on the private bus.
    EXPECT_EQ(service->bus_name_taken(), bus_name);
    struct Case {
        char const* method;
        PlaybackStatus state;
        std::vector<unsigned> commands;
    };
    // Play and Pause look at the current state first, so Play while playing and Pause while paused
    // send nothing; PlayPause is passed on as its command.
    Case const cases[] = {
        { "PlayPause", PlaybackStatus::Stopped, { CommandPlayPause } },
        { "Play", PlaybackStatus::Stopped, { CommandPlay } },
        { "Play", PlaybackStatus::Paused, { CommandPlay } },
        { "Play", PlaybackStatus::Playing, {} }, // already playing: no restart
        { "Pause", PlaybackStatus::Playing, { CommandPause } },
        { "Pause", PlaybackStatus::Paused, {} }, // pause never resumes
        { "Next", PlaybackStatus::Playing, { CommandNext } },
        { "Previous", PlaybackStatus::Playing, { CommandPrevious } },
        { "Stop", PlaybackStatus::Playing, { CommandStop } },
    };
    for (auto const& expected : cases) {
        player.commands.clear();
        player.state = expected.state;
        auto const outcome = call(player_interface, expected.method);
        EXPECT_EQ(outcome.exit_code, 0) << expected.method << ": " << outcome.error;
        EXPECT_EQ(player.commands, expected.commands) << expected.method;
    }

    player.commands.clear();
    player.position = 10'000'000;
    // Seek offsets are relative to the position of 10,000,000 µs, which stays put because seek_to
    // only records. +5,000,000 gives 15,000,000, and -60,000,000 would give -50,000,000, which is
    // held at 0. +31,000,000 gives 41,000,000, past the 40,000,000 length, so CommandNext is sent
    // instead of a seek.
    EXPECT_EQ(call(player_interface, "Seek", { "x", "5000000" }).exit_code, 0);
    EXPECT_EQ(call(player_interface, "Seek", { "x", "-60000000" }).exit_code, 0);
    EXPECT_EQ(call(player_interface, "Seek", { "x", "31000000" }).exit_code, 0); // past the end: the next song
    EXPECT_EQ(player.seeks, (std::vector<std::int64_t> { 15'000'000, 0 }));
    EXPECT_EQ(player.commands, std::vector<unsigned> { CommandNext });

    // SetPosition names the track: /org/velmora/track/1 matches track number 1 and seeks to
    // 20,000,000. The call for track/2 and the one for 99,000,000, past the length, add no seek,
    // which leaves three seeks in all.
    EXPECT_EQ(call(player_interface, "SetPosition", { "ox", "/org/velmora/track/1", "20000000" }).exit_code, 0);
    EXPECT_EQ(call(player_interface, "SetPosition", { "ox", "/org/velmora/track/2", "1000" }).exit_code, 0);
    EXPECT_EQ(call(player_interface, "SetPosition", { "ox", "/org/velmora/track/1", "99000000" }).exit_code, 0);
    EXPECT_EQ(player.seeks.back(), 20'000'000) << "another track's or an impossible position is ignored";
    EXPECT_EQ(player.seeks.size(), 3u);

    // A file URI becomes a plain path with %20 decoded to a space, and an http stream is passed on
    // as written. An ftp URI is refused with an error and opens nothing.
    EXPECT_EQ(call(player_interface, "OpenUri", { "s", "file:///music/a%20b.mp3" }).exit_code, 0);
    EXPECT_EQ(call(player_interface, "OpenUri", { "s", "http://radio.example:8000/live" }).exit_code, 0);
    EXPECT_NE(call(player_interface, "OpenUri", { "s", "ftp://example/x.mp3" }).exit_code, 0);
    EXPECT_EQ(player.opened, (std::vector<std::string> { "/music/a b.mp3", "http://radio.example:8000/live" }));

    player.commands.clear();
    // Raise brings the player forward once, and Quit becomes the exit command.
    EXPECT_EQ(call(root_interface, "Raise").exit_code, 0);
    EXPECT_EQ(call(root_interface, "Quit").exit_code, 0);
    EXPECT_EQ(player.raised, 1);
    EXPECT_EQ(player.commands, std::vector<unsigned> { CommandExit });
}

TEST_F(MprisTest, PropertiesTellTheSongItsLyricsAndTheSettings)
{
    player.state = PlaybackStatus::Playing;
    auto const metadata = property("Metadata");
    ASSERT_EQ(metadata.exit_code, 0) << metadata.error;
    // These substrings follow busctl's printing of a dictionary entry as key, signature and value,
    // with the artist as an array of one string.
    for (auto const* part : { "\"mpris:trackid\" o \"/org/velmora/track/1\"", "\"xesam:title\" s \"Sung Song\"",
             "\"xesam:artist\" as 1 \"Tester\"", "\"xesam:album\" s \"First Album\"", "\"mpris:length\" x 40000000",
             "\"xesam:url\" s \"file:///music/song.mp3\"", "\"mpris:artUrl\" s \"file:///cache/cover.jpg\"",
             "\"xesam:asText\" s \"Line 1\\nLine 2\"" })
        EXPECT_NE(metadata.output.find(part), std::string::npos) << part << " in " << metadata.output;
    EXPECT_EQ(property("PlaybackStatus").output, "s \"Playing\"\n");
    EXPECT_EQ(property("Volume").output, "d 0.5\n");
    EXPECT_EQ(busctl({ "get-property", bus_name, object_path, root_interface, "Identity" }).output, "s \"Velmora\"\n");

    auto set = [&](char const* name, char const* type, char const* value) {
        return busctl({ "set-property", bus_name, object_path, player_interface, name, type, value }).exit_code;
    };
    EXPECT_EQ(set("Volume", "d", "0.25"), 0);
    EXPECT_EQ(player.level, 0.25);
    // A volume above 1 is held at 1.0.
    EXPECT_EQ(set("Volume", "d", "7"), 0);
    EXPECT_EQ(player.level, 1.0);
    // Shuffle sends the toggle command, and LoopStatus Track sends the repeat-one command. The
    // fake changes neither field, so the following None finds the loop already none and sends
    // nothing.
    EXPECT_EQ(set("Shuffle", "b", "true"), 0);
    EXPECT_EQ(set("LoopStatus", "s", "Track"), 0);
    EXPECT_EQ(set("LoopStatus", "s", "None"), 0); // already none: nothing to send
    EXPECT_EQ(player.commands, (std::vector<unsigned> { CommandShuffle, CommandRepeatOne }));
    // An unknown loop value, a write to the read-only PlaybackStatus and a value of the wrong type
    // are each refused.
    EXPECT_NE(set("LoopStatus", "s", "Sometimes"), 0);
    EXPECT_NE(set("PlaybackStatus", "s", "Playing"), 0);
    EXPECT_NE(set("Volume", "s", "loud"), 0);

    // With track number 0, the metadata carries the no-track id and no song fields.
    player.number = 0; // no song
    auto const empty = property("Metadata");
    EXPECT_NE(empty.output.find("/org/mpris/MediaPlayer2/TrackList/NoTrack"), std::string::npos) << empty.output;
    EXPECT_EQ(empty.output.find("xesam:title"), std::string::npos) << empty.output;
}

TEST_F(MprisTest, WrongArgumentTypesAreAnsweredWithErrorsAndChangeNothing)
{
    struct Case {
        char const* interface;
        char const* method;
        QVariantList arguments;
    };
    // Each case must be answered with an error: wrong argument counts or types, an unknown method,
    // property or interface, a value that is not a variant, and a write to a read-only property.
    Case const cases[] = {
        { player_interface, "PlayPause", { 1 } },
        { player_interface, "Next", { QString("now") } },
        { player_interface, "Seek", { QString("5000") } },
        { player_interface, "Seek", {} },
        { player_interface, "Seek", { 1.5 } },
        { player_interface, "SetPosition", { QString("/org/velmora/track/1"), qlonglong(5) } },
        { player_interface, "SetPosition", { QVariant::fromValue(QDBusObjectPath("/org/velmora/track/1")) } },
        { player_interface, "OpenUri", { 42 } },
        { player_interface, "OpenUri", { QStringList { "file:///a.mp3" } } },
        { player_interface, "Dance", {} },
        { root_interface, "Quit", { true } },
        { root_interface, "Raise", { QString("up") } },
        { "org.freedesktop.DBus.Properties", "Get", { QString(player_interface) } },
        { "org.freedesktop.DBus.Properties", "Get", { 1, 2 } },
        { "org.freedesktop.DBus.Properties", "Get", { QString(player_interface), QString("Loudness") } },
        { "org.freedesktop.DBus.Properties", "GetAll", { 3 } },
        { "org.freedesktop.DBus.Properties", "Set",
            { QString(player_interface), QString("Volume"), QString("loud") } }, // not a variant
        { "org.freedesktop.DBus.Properties", "Set",
            { QString(player_interface), QString("Shuffle"), QVariant::fromValue(QDBusVariant(QString("yes"))) } },
        { "org.freedesktop.DBus.Properties", "Set",
            { QString(root_interface), QString("Identity"), QVariant::fromValue(QDBusVariant(QString("x"))) } },
        { "org.example.Nothing", "Play", {} },
    };
    for (auto const& wrong : cases) {
        auto const reply = client_call(wrong.interface, wrong.method, wrong.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << wrong.interface << "." << wrong.method;
    }
    // None of the calls reached the player: no command, seek or opened file, and no change of
    // volume or shuffle.
    EXPECT_TRUE(player.commands.empty());
    EXPECT_TRUE(player.seeks.empty());
    EXPECT_TRUE(player.opened.empty());
    EXPECT_EQ(player.level, 0.5);
    EXPECT_FALSE(player.shuffled);

    // The service answers on as before.
    auto const reply = client_call(player_interface, "PlayPause", {});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(player.commands, std::vector<unsigned> { CommandPlayPause });
}

TEST_F(MprisTest, ChangesAreSignalledToTheDesktop)
{
    // The recorder listens on the client connection for PropertiesChanged and Seeked, and the loop
    // turns first so that it is listening before anything changes.
    test::SignalRecorder recorder(client);
    turn_loop(100ms);

    player.state = PlaybackStatus::Playing;
    // Only the playback state differs from what was last reported, so the one change carries that
    // key alone.
    service->refresh();
    turn_loop();
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].keys(), QStringList { "PlaybackStatus" });
    EXPECT_EQ(recorder.changes[0].value("PlaybackStatus").toString(), "Playing");

    service->refresh(); // nothing changed: nothing said
    turn_loop(100ms);
    EXPECT_EQ(recorder.changes.size(), 1u);

    // Another song: the metadata with its lyrics.
    player.number = 2;
    // A new track number with a new title and new lyrics sends Metadata, whose map arrives as a
    // QDBusArgument and is unpacked with >>.
    player.song.title = "Next Song";
    player.song.lyrics = "Other words";
    service->refresh();
    turn_loop();
    ASSERT_EQ(recorder.changes.size(), 2u);
    ASSERT_TRUE(recorder.changes[1].contains("Metadata"));
    QVariantMap metadata;
    recorder.changes[1].value("Metadata").value<QDBusArgument>() >> metadata;
    EXPECT_EQ(metadata.value("xesam:title").toString(), "Next Song");
    EXPECT_EQ(metadata.value("xesam:asText").toString(), "Other words");
    EXPECT_EQ(metadata.value("mpris:trackid").value<QDBusObjectPath>().path(), "/org/velmora/track/2");

    // The volume, and a jump of the position within the song.
    player.level = 0.75;
    // The new volume goes out in PropertiesChanged, while the position jump to 30,000,000 µs is
    // told by Seeked with the new position.
    player.position = 30'000'000;
    service->refresh();
    turn_loop();
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes[2].value("Volume").toDouble(), 0.75);
    EXPECT_EQ(recorder.seeks, std::vector<qlonglong> { 30'000'000 });
}

TEST(MprisWithoutBus, ABusThatIsNotThereIsAnErrorNotACrash)
{
    // This test has no fixture, so it makes the application itself when it runs alone.
    static int argc = 1;
    static char name[] = "mpris_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // A connection to a socket path that does not exist, so it is never connected.
    auto nowhere = QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "mpris-nowhere");
    // A player that does nothing; it is only there so that publish can be called.
    struct Idle final : MediaPlayerPort {
        PlaybackStatus status() override { return PlaybackStatus::Stopped; }
        std::uint64_t track_number() override { return 0; }
        std::optional<Track> track() override { return std::nullopt; }
        std::int64_t position_us() override { return 0; }
        double volume() override { return 0; }
        bool shuffle() override { return false; }
        LoopStatus loop_status() override { return LoopStatus::None; }
        void command(unsigned) override { }
        void seek_to(std::int64_t) override { }
        void set_volume(double) override { }
        void open(std::string const&) override { }
        void raise() override { }
    } idle;
    auto const published = MprisService::publish(nowhere, idle);
    ASSERT_FALSE(published);
    // The failure comes back as an error value whose text says there is no session bus, and the
    // connection name is then released.
    EXPECT_NE(published.error().find("no session bus"), std::string::npos) << published.error();
    QDBusConnection::disconnectFromBus("mpris-nowhere");
}

} // namespace
} // namespace velmora::mpris
