/*
 * Tests the Qt backend of the platform layer under the GuiTest fixture. It covers native painting
 * next to direct drawing, window shapes, Qt input turned into desktop-style messages and key
 * codes, posts and sends from other threads, caption moves, the acknowledged periodic timer, and
 * modal dialogs that keep the message layer served. The local RecordingWindow creates a visible
 * top-level window whose handler paints red and logs every other message, and an optional
 * on_message hook lets a test react. Tests spin the Qt loop with the fixture's run_until and read
 * the log through messages_of. Modal dialogs are answered from test::ModalAnswer callbacks while
 * they are open.
 */
#include "platform/gui/dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/periodic_timer.h"
#include "platform/gui/window_ops.h"
#include "tests/platform/gui/gui_fixture.h"
#include "tests/support/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace velmora::platform {
namespace {

namespace msg = velmora::messages;

// One logged message with the parameters it arrived with.
struct Received {
    unsigned message;
    WParam wparam;
    LParam lparam;
};

// A top-level window that records what it receives and paints itself red.
class RecordingWindow {
public:
    // Places the window at 40,30 to 140,80, which gives the 100 by 50 client area the paint test
    // checks. It is shown at once so it can be painted and receive input.
    RecordingWindow()
    {
        handle = create_window({ "RecordingWindow", "recording", 0,
            [this](WindowHandle window, unsigned message, WParam wparam, LParam lparam) -> LResult {
                // Paint carries a DrawingSurface pointer in wparam. The handler fills that surface
                // red and counts the paint but never logs it, so Paint is absent from received.
                if (message == msg::Paint) {
                    ++paints;
                    reinterpret_cast<DrawingSurface*>(wparam)->fill({ 0, 0, 200, 200 }, rgb(255, 0, 0));
                    return 0;
                }
                received.push_back({ message, wparam, lparam });
                if (on_message)
                    on_message(window, message, wparam, lparam);
                return 0;
            },
            true });
        move_window(handle, { 40, 30, 140, 80 });
        set_window_visible(handle, true);
    }
    ~RecordingWindow() { destroy_window(handle); }

    // Copies of the logged entries with the given message, in the order they arrived.
    std::vector<Received> messages_of(unsigned wanted) const
    {
        std::vector<Received> found;
        for (auto const& item : received)
            if (item.message == wanted)
                found.push_back(item);
        return found;
    }
    // The Qt widget behind the handle. Once the window is destroyed this is null, as the
    // self-destroy test checks.
    QWidget* widget() const { return native_widget(handle); }

    WindowHandle handle { 0 };
    int paints { 0 };
    std::vector<Received> received;
    // Called after the entry is logged, on the thread that dispatches the message, so tests can
    // act from inside the handler.
    std::function<void(WindowHandle, unsigned, WParam, LParam)> on_message;
};

using Backend = fixture::GuiTest;

// Waits for the first native paint, then checks the geometry and that the face shows the red fill.
TEST_F(Backend, PaintsInvalidAreasThroughTheWindowAndKeepsDirectDrawing)
{
    RecordingWindow window;
    ASSERT_NE(window.widget(), nullptr);
    ASSERT_TRUE(run_until([&] { return window.paints > 0; }));
    EXPECT_EQ(window_rect(window.handle), (Rect { 40, 30, 140, 80 }));
    EXPECT_EQ(client_size(window.handle), (Size { 100, 50 }));
    EXPECT_EQ(from_argb(window_face(window.handle).pixel(10, 10)), rgb(255, 0, 0));

    // Drawing through WindowSurface reaches the face at once without a Paint. Invalidating the
    // same square and calling update_window then runs exactly one Paint before returning, which
    // paints it red again.
    int paints = window.paints;
    {
        WindowSurface surface(window.handle);
        surface.surface().fill({ 0, 0, 5, 5 }, rgb(0, 0, 255));
    }
    QImage face = window_face(window.handle);
    EXPECT_EQ(from_argb(face.pixel(2, 2)), rgb(0, 0, 255)); // drawn at once, without a Paint
    EXPECT_EQ(window.paints, paints);
    invalidate_window(window.handle, Rect { 0, 0, 5, 5 });
    update_window(window.handle);
    EXPECT_EQ(window.paints, paints + 1);
    EXPECT_EQ(from_argb(window_face(window.handle).pixel(2, 2)), rgb(255, 0, 0));
}

TEST_F(Backend, RegionShapesTheWindow)
{
    RecordingWindow window;
    // The mask colours the 10 by 10 top-left corner magenta, the colour passed as the key. That
    // corner is cut out, so pixel 3,3 is fully transparent while 30,30 stays opaque.
    Region shape = Region::from_mask(
        100, 50, [](int x, int y) { return x < 10 && y < 10 ? magenta : rgb(0, 0, 0); }, magenta);
    ASSERT_TRUE(set_window_region(window.handle, shape, true));
    QImage face = window_face(window.handle);
    EXPECT_EQ(qAlpha(face.pixel(3, 3)), 0);
    EXPECT_EQ(qAlpha(face.pixel(30, 30)), 255);
    EXPECT_FALSE(set_window_region(guard, shape, true)); // a plain message window has no native face
}

TEST_F(Backend, PointerWheelAndKeysArriveAsMessagesWithDesktopCodes)
{
    RecordingWindow window;
    QWidget* widget = window.widget();
    // Button positions arrive in client coordinates. The right click at x 300 lies outside the
    // 100-wide client area and is still reported as given.
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(12, 7));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(12, 7));
    QTest::mouseClick(widget, Qt::RightButton, Qt::ShiftModifier, QPoint(300, 20)); // outside: negative is fine
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(5, 6));
    // One notch down, -120 in the angle delta, with Control held. The position is 20,10 in the
    // widget and 60,40 on the screen.
    QWheelEvent wheel(QPointF(20, 10), QPointF(60, 40), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QTest::keyClick(widget, Qt::Key_Left);
    QTest::keyClick(widget, Qt::Key_Escape);
    QTest::keyClick(widget, Qt::Key_A);
    QTest::keyClick(widget, Qt::Key_F5, Qt::AltModifier);

    auto downs = window.messages_of(msg::LeftButtonDown);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(point_from_lparam(downs[0].lparam), (Point { 12, 7 }));
    EXPECT_EQ(downs[0].wparam & MouseLeftButton, MouseLeftButton);
    EXPECT_FALSE(window.messages_of(msg::LeftButtonUp).empty());
    auto right = window.messages_of(msg::RightButtonDown);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].wparam, WParam(MouseRightButton | MouseShift));
    EXPECT_EQ(point_from_lparam(right[0].lparam), (Point { 300, 20 }));
    ASSERT_EQ(window.messages_of(msg::LeftButtonDoubleClick).size(), 1u);
    auto wheels = window.messages_of(msg::MouseWheel);
    ASSERT_EQ(wheels.size(), 1u);
    // The high word of wparam holds the signed wheel delta, which is -wheel_step for one notch
    // down, and the low word holds the modifier flags.
    EXPECT_EQ(static_cast<std::int16_t>(wheels[0].wparam >> 16), -wheel_step);
    EXPECT_EQ(wheels[0].wparam & 0xFFFF, WParam(MouseControl));
    EXPECT_EQ(point_from_lparam(wheels[0].lparam), (Point { 60, 40 })); // wheel positions are on the screen

    std::vector<WParam> keys;
    for (auto const& key : window.messages_of(msg::KeyDown))
        keys.push_back(key.wparam);
    // The A key arrives as the upper-case code VkA. Alt+F5 comes as SystemKeyDown, first for the
    // Alt key and then for F5, whose code is VkF1 plus 4.
    EXPECT_EQ(keys, (std::vector<WParam> { VkLeft, VkEscape, VkA }));
    std::vector<WParam> system_keys;
    for (auto const& key : window.messages_of(msg::SystemKeyDown))
        system_keys.push_back(key.wparam);
    EXPECT_EQ(system_keys, (std::vector<WParam> { VkMenu, VkF1 + 4 }));
    std::vector<WParam> characters;
    for (auto const& character : window.messages_of(msg::Char))
        characters.push_back(character.wparam);
    // Only Escape and the letter produce Char messages, giving 0x1B and 'a'. The arrow and Alt+F5
    // produce none.
    EXPECT_EQ(characters, (std::vector<WParam> { 0x1B, 'a' }));
    EXPECT_GE(window.messages_of(msg::KeyUp).size(), 4u);
}

TEST_F(Backend, OtherThreadsWakeTheLoopWithPostsAndSends)
{
    RecordingWindow window;
    // answer starts at -1, so the wait can tell when the worker's send has returned 0.
    std::atomic<LResult> answer { -1 };
    // The message sent from the worker must be handled on the GUI thread, not on the worker that
    // sent it.
    window.on_message = [](WindowHandle, unsigned message, WParam, LParam) {
        EXPECT_TRUE(message != msg::User + 2 || QThread::currentThread() == qApp->thread());
    };
    std::thread worker([&] {
        post_message(window.handle, msg::User + 1, 7, 0);
        answer = send_message(window.handle, msg::User + 2, 0, 0); // blocks until the GUI thread handled it
    });
    // Holds until the worker's send returned and its earlier post was logged. Neither can finish
    // unless the worker's calls wake the GUI loop.
    EXPECT_TRUE(run_until([&] { return answer.load() == 0 && !window.messages_of(msg::User + 1).empty(); }));
    worker.join();
    EXPECT_EQ(window.messages_of(msg::User + 2).size(), 1u);
}

TEST_F(Backend, WindowDestroyedByItsOwnClickGoesQuietly)
{
    // Allocated on the heap so the object outlives its window. The release of the click destroys
    // the window inside its own handler.
    auto* window = new RecordingWindow;
    WindowHandle handle = window->handle;
    QWidget* widget = window->widget();
    window->on_message = [&](WindowHandle self, unsigned message, WParam, LParam) {
        if (message == msg::LeftButtonUp)
            destroy_window(self);
    };
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(is_window(handle));
    EXPECT_EQ(native_widget(handle), nullptr);
    // The widget leaves the top-level list only once the Qt loop has run after the destruction.
    EXPECT_TRUE(run_until([&] { return !QApplication::topLevelWidgets().contains(widget); }));
    // The destructor then calls destroy_window on the handle that is already dead.
    delete window;
}

TEST_F(Backend, CaptionMoveFollowsThePointerWhenNoWindowManagerMovesIt)
{
    RecordingWindow window;
    // The move starts from the button-down. The events below are sent straight to the widget, so
    // no window manager takes part.
    window.on_message = [](WindowHandle self, unsigned message, WParam, LParam) {
        if (message == msg::LeftButtonDown)
            start_caption_move(self);
    };
    QWidget* widget = window.widget();
    QPoint start = widget->mapToGlobal(QPoint(10, 10));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent drag(
        QEvent::MouseMove, QPointF(30, 15), QPointF(start + QPoint(20, 5)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drag);
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(30, 15), QPointF(start + QPoint(20, 5)), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
    // A drag of 20,5 moves the window from 40,30 to 60,35. The move consumes the motion and the
    // release, so neither is logged.
    EXPECT_EQ(window_rect(window.handle).top_left(), (Point { 60, 35 }));
    EXPECT_TRUE(window.messages_of(msg::MouseMove).empty()); // the move takes the pointer
    EXPECT_TRUE(window.messages_of(msg::LeftButtonUp).empty());
}

// A tap (press and release without motion) moves nothing, and the pointer belongs to the window
// again at once: the window does not follow it afterwards.
TEST_F(Backend, ATapOnTheCaptionStartsNoMove)
{
    RecordingWindow window;
    window.on_message = [](WindowHandle self, unsigned message, WParam, LParam) {
        if (message == msg::LeftButtonDown)
            start_caption_move(self);
    };
    QWidget* widget = window.widget();
    Point const before = window_rect(window.handle).top_left();
    QPoint start = widget->mapToGlobal(QPoint(10, 10));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(start), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
    QMouseEvent hover(
        QEvent::MouseMove, QPointF(40, 30), QPointF(start + QPoint(30, 20)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &hover);
    EXPECT_EQ(window_rect(window.handle).top_left(), before);
    // The hover after the release is logged as one MouseMove, which shows the move ended with the
    // release.
    EXPECT_EQ(window.messages_of(msg::MouseMove).size(), 1u) << "the window has the pointer again";
}

TEST_F(Backend, PeriodicTimerPostsTheNextTickOnlyAfterTheLastWasTaken)
{
    RecordingWindow window;
    // The timer posts SkinStripTick with wparam 3 on a 5 ms period.
    PeriodicTimer timer(window.handle, msg::SkinStripTick, 3, std::chrono::milliseconds(5));
    int ticks = 0;
    // Only the first three ticks are acknowledged, so four ticks arrive in all. Calling start
    // twice must not add ticks beyond that count.
    window.on_message = [&](WindowHandle, unsigned message, WParam wparam, LParam) {
        if (message == msg::SkinStripTick && wparam == 3 && ++ticks < 4)
            timer.acknowledge();
    };
    timer.start();
    timer.start();
    ASSERT_TRUE(run_until([&] { return ticks >= 4; }));
    // The fourth tick is not acknowledged: no more come, however long the window waits.
    run_until([] { return false; }, std::chrono::milliseconds(60));
    EXPECT_EQ(ticks, 4);
    timer.stop();
    EXPECT_FALSE(timer.is_running());
}

TEST_F(Backend, MessageBoxAnswersWithTheChosenButtonWhileMessagesFlow)
{
    RecordingWindow window;
    // Posted before the box opens. The callback finds it already logged, which shows the box's own
    // loop dispatches window messages.
    post_message(window.handle, msg::User + 5);
    bool dispatched_while_open = false;
    // Answers the question box by clicking No, so message_box must return IdNo.
    test::ModalAnswer<QMessageBox> no([&](QMessageBox& box) {
        dispatched_while_open = !window.messages_of(msg::User + 5).empty();
        EXPECT_EQ(box.text(), QString::fromUtf8("\xEC\x8A\xA4\xED\x82\xA8")); // the text as given
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(message_box(window.handle, "\xEC\x8A\xA4\xED\x82\xA8", "Velmora", MbYesNoCancel | MbIconQuestion), IdNo);
    EXPECT_TRUE(dispatched_while_open);

    // Escape on a box with the default buttons yields IdOk.
    test::ModalAnswer<QMessageBox> escape([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(message_box(window.handle, "text", "caption"), IdOk);
}

// A dialog's own loop serves the layer as the player's loop does: a worker blocked in a send,
// a timer and a post all complete while the dialog is open, inside and outside the player's loop.
TEST_F(Backend, AWorkersSendTimersAndPostsCompleteWhileADialogRuns)
{
    RecordingWindow window;
    std::atomic<LResult> answer { -1 };
    std::thread worker;
    // Opens a dialog whose callback starts a worker blocked in send_message, sets a 5 ms timer and
    // posts a message. It then polls every 5 ms and accepts only once the send has returned and
    // both the timer and the post are logged.
    auto during_dialog = [&] {
        QDialog dialog;
        test::ModalAnswer<QDialog> close_when_served([&](QDialog& open) {
            // The worker is started from inside the open dialog and joined only after exec
            // returns.
            worker = std::thread([&] { answer = send_message(window.handle, msg::User + 2, 0, 0); });
            set_timer(window.handle, 9, 5);
            post_message(window.handle, msg::User + 3);
            auto* poll = new QTimer(&open);
            QObject::connect(poll, &QTimer::timeout, [&] {
                if (answer.load() == 0 && !window.messages_of(msg::Timer).empty()
                    && !window.messages_of(msg::User + 3).empty())
                    open.accept();
            });
            poll->start(5);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << "the send, the timer or the post did not complete";
        // Killing the timer keeps it from firing into later runs.
        kill_timer(window.handle, 9);
        worker.join();
    };

    during_dialog(); // no loop of ours runs around the dialog
    EXPECT_EQ(window.messages_of(msg::User + 2).size(), 1u);

    // Inside the player's loop: a handler opens the dialog, and a Quit posted meanwhile ends the
    // loop once the dialog has closed, with its code, and no message is translated in the dialog.
    window.received.clear();
    // Reset so the second run waits for its own send rather than the first run's answer.
    answer = -1;
    // The handler posts Quit before it opens the dialog, so the Quit sits in the queue while the
    // dialog runs. The loop must still return 42 after the dialog closes.
    window.on_message = [&](WindowHandle, unsigned message, WParam, LParam) {
        if (message == msg::User + 7) {
            post_quit_message(42);
            during_dialog();
        }
    };
    post_message(window.handle, msg::User + 7);
    int translated_inside = 0;
    // The hook counts User+3 if the player's loop ever sees it. A count of zero shows the dialog's
    // loop dispatched it instead.
    int const exit_code = run_message_loop([&](Message const& message) {
        translated_inside += message.message == msg::User + 3;
        return false;
    });
    EXPECT_EQ(exit_code, 42);
    EXPECT_EQ(translated_inside, 0);
    // received was cleared, so the one User+2 here is the second run's send.
    EXPECT_EQ(window.messages_of(msg::User + 2).size(), 1u);
}

TEST_F(Backend, OpenFileDialogReturnsTheChosenFiles)
{
    // Works in a scratch folder under the test build tree and removes the folder at the end.
    auto folder = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "scratch" / "open-file-dialog";
    std::filesystem::create_directories(folder);
    auto song = folder / "song.mp3";
    std::ofstream(song) << "x";
    {
        // Checks that the dialog opens in the given folder with the desktop filter turned into a
        // Qt name filter, then selects the file and accepts it through invokeMethod.
        test::ModalAnswer<QFileDialog> choose([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder.string());
            EXPECT_EQ(dialog.nameFilters().front(), QStringLiteral("Music (*.mp3 *.ogg)"));
            dialog.selectFile(QString::fromStdString(song.string()));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        auto chosen = open_file_dialog(0, { "Open", "Music (*.mp3;*.ogg)|*.mp3;*.ogg||", folder.string(), false });
        EXPECT_EQ(chosen, (std::vector<std::string> { song.string() }));
    }
    {
        // Rejecting the dialog yields an empty list.
        test::ModalAnswer<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
        EXPECT_TRUE(open_file_dialog(0, { "Open", "", folder.string(), true }).empty());
    }
    // A folder that does not exist (a fresh account has no ~/Music): the dialog opens in its
    // parent, and its name is not offered as a file name.
    {
        // Music does not exist under the scratch folder, so the dialog must start in the scratch
        // folder itself, with every text field empty.
        test::ModalAnswer<QFileDialog> look([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath().toStdString(), folder.string());
            for (auto* field : dialog.findChildren<QLineEdit*>())
                EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
            dialog.reject();
        });
        EXPECT_TRUE(open_file_dialog(0, { "Open", "", (folder / "Music").string(), false }).empty());
    }
    // existing_folder climbs to the nearest folder that exists, so two missing levels lead back to
    // the scratch folder.
    EXPECT_EQ(existing_folder((folder / "Music" / "deeper").string()), folder.string());
    std::filesystem::remove_all(folder);
}

TEST(Dialogs, DesktopFiltersBecomeQtNameFilters)
{
    // Each description|pattern pair becomes "description (patterns)", with ';' between patterns
    // becoming a space and "*.*" becoming "*". Pairs are joined with ";;", and a trailing "||"
    // adds nothing.
    EXPECT_EQ(
        qt_name_filter("Music (*.mp3;*.ogg)|*.mp3;*.ogg|All files (*.*)|*.*||"), "Music (*.mp3 *.ogg);;All files (*)");
    EXPECT_EQ(qt_name_filter("Lyrics|*.lrc"), "Lyrics (*.lrc)");
    EXPECT_EQ(qt_name_filter(""), "");
    // A description with an empty pattern still yields empty parentheses.
    EXPECT_EQ(qt_name_filter("dangling|"), "dangling ()");
}

TEST(VirtualKeys, QtKeysMapToTheDesktopCodes)
{
    struct Case {
        int key;
        bool keypad;
        unsigned code;
    };
    // Each case gives a Qt key, whether it came from the keypad, and the expected desktop code.
    // The keypad changes a digit's code, as 7 shows, and an unknown key gives 0.
    Case const cases[]
        = { { Qt::Key_Left, false, 0x25 }, { Qt::Key_Right, false, 0x27 }, { Qt::Key_Escape, false, 0x1B },
              { Qt::Key_Z, false, 0x5A }, { Qt::Key_7, false, 0x37 }, { Qt::Key_7, true, 0x67 },
              { Qt::Key_Plus, true, 0x6B }, { Qt::Key_F12, false, 0x7B }, { Qt::Key_MediaNext, false, 0xB0 },
              { Qt::Key_VolumeUp, false, 0xAF }, { Qt::Key_Comma, false, 0xBC }, { Qt::Key_unknown, false, 0 } };
    for (auto const& c : cases)
        EXPECT_EQ(virtual_key(c.key, c.keypad), c.code) << std::hex << c.key;
}

} // namespace
} // namespace velmora::platform
