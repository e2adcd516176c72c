// The player as a desktop program: its menus from the skinned menu buttons and the right
// button, skins and colour themes chosen while it runs, tooltips, the tray (and what happens
// without one), the start from the tray, the event notice, the about box and the skin
// information. The frame runs offscreen on the manual clock; menus and dialogs run their own
// loops, which a poll answers.

#include "app_fixture.h"
#include "http/tqscom.h"
#include "platform/gui/window_ops.h"
#include "player/notice/notice_popup.h"
#include "tests/support/modal_answer.h"

#include <QAction>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolTip>

namespace velmora::app::test {
namespace {

using namespace messages;

// Acts on the next menu that pops up, then closes it; a menu that never comes fails the test.
class MenuAnswer {
public:
    // The deadline is ten seconds of real time, not of the manual clock: a menu's own loop does
    // not advance that clock. So the answer must be made before the call that pops the menu up,
    // and it is checked from within that menu's loop.
    explicit MenuAnswer(std::function<void(QMenu&)> act)
        : m_act(std::move(act))
        , m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(10))
    {
        // Each tick looks for whatever popup is active. The poll is stopped before the action
        // runs, so one MenuAnswer acts on one menu only, even if the action lets events through.
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                m_poll.stop();
                m_answered = true;
                m_act(*menu);
                // Closing the menu ends its loop, so the click or message that opened it returns
                // to the test.
                menu->close();
            } else if (std::chrono::steady_clock::now() > m_deadline) {
                // The poll stops after a miss as well, so a missing menu is reported once rather
                // than every 10 ms.
                m_poll.stop();
                ADD_FAILURE() << "no menu popped up";
            }
        });
        m_poll.start(10);
    }
    // True only once a menu was acted on. Tests assert it right after the opening call, because
    // that call does not return while the menu shows.
    bool answered() const { return m_answered; }

private:
    std::function<void(QMenu&)> m_act;
    std::chrono::steady_clock::time_point m_deadline;
    // Owned here and captured through this, so the MenuAnswer must live until its menu has come
    // and gone.
    QTimer m_poll;
    bool m_answered { false };
};

// Separators are left out, while submenu entries keep their text. The result reads as the menu's
// visible entries in order.
std::vector<std::string> texts_of(QMenu& menu)
{
    std::vector<std::string> texts;
    for (auto* action : menu.actions())
        if (!action->isSeparator())
            texts.push_back(action->text().toStdString());
    return texts;
}

// Matches on the command id kept in an action's data and skips submenu entries. It returns nullptr
// when no entry carries that id.
QAction* command_action(QMenu& menu, unsigned command)
{
    for (auto* action : menu.actions())
        if (!action->menu() && action->data().isValid() && action->data().toUInt() == command)
            return action;
    return nullptr;
}

// A submenu entry carries its title id in its data. There is no validity check here, so an entry
// without data reads as 0.
QMenu* popup_of(QMenu& menu, unsigned title)
{
    for (auto* action : menu.actions())
        if (action->menu() && action->data().toUInt() == title)
            return action->menu();
    return nullptr;
}

class DesktopAppTest : public AppTest {
protected:
    // Down and up at one point with no move first, unlike click_at.
    void right_click(int x, int y)
    {
        auto const at = platform::point_lparam(x, y);
        platform::send_message(main(), RightButtonDown, 0, at);
        platform::send_message(main(), RightButtonUp, 0, at);
    }

    // The skins the Option menu lists now, by the command that picks each.
    std::map<std::string, unsigned> listed_skins()
    {
        // The Skins submenu is filled on aboutToShow, so emitting that signal by hand lists the
        // current skins without popping anything up. Keyed by text: two skins with one name would
        // keep the later command.
        auto* skins = popup_of(*m_frame->menus().menu(menus::MenuOption), MenuSkins);
        Q_EMIT skins->aboutToShow();
        std::map<std::string, unsigned> listed;
        for (auto* action : skins->actions())
            listed[action->text().toStdString()] = action->data().toUInt();
        return listed;
    }

    // The notice query's reply as the HTTP library delivers it.
    void notice_reply(std::string body)
    {
        // The body points into the caller's string, which outlives the reply because send_message
        // is synchronous. The capacity (size plus 16) goes both into the reply and into the
        // message's first parameter.
        TqsReply reply {};
        reply.body.capacity = static_cast<std::uint32_t>(body.size() + 16);
        reply.body.start = body.data();
        reply.body.end = body.data() + body.size();
        platform::send_message(main(), NoticeReply, reply.body.capacity, reinterpret_cast<platform::LParam>(&reply));
    }
};

TEST_F(DesktopAppTest, MenuButtonsPopUpTheirMenusAndTheRightButtonTheContextMenu)
{
    start();
    add_song(song("first.wav").string());
    add_song(song("second.wav", 2).string());
    command(CommandPlay);
    advance(1);
    ASSERT_EQ(engine_count("Play "), 1);

    // The expected corner is the button's bottom-left, in client coordinates, mapped to the screen
    // through the main window.
    auto const& button = control("MENU_PLAY");
    auto const corner = platform::client_to_screen(main(), { button.xpos, button.ypos + button.height });
    QPoint shown_at;
    std::vector<std::string> texts;
    // Runs inside the menu's loop, which is the only time menu_open can be seen true.
    MenuAnswer choose_next([&](QMenu& menu) {
        shown_at = menu.pos();
        texts = texts_of(menu);
        EXPECT_TRUE(m_frame->window().menu_open());
        command_action(menu, CommandNext)->trigger();
    });
    click("MENU_PLAY");
    ASSERT_TRUE(choose_next.answered());
    EXPECT_EQ(shown_at, QPoint(corner.x, corner.y)) << "at the button's bottom-left corner";
    EXPECT_EQ(texts,
        (std::vector<std::string> { "Previous", "Play", "Pause", "Stop", "Next", "Back 5 Seconds", "Forward 5 Seconds",
            "Repeat", "Shuffle", "Volume Up", "Volume Down", "Mute", "Search Lyrics...", "Lyrics Later (+0.2 s)",
            "Lyrics Earlier (-0.2 s)" }));
    EXPECT_FALSE(m_frame->window().menu_open());
    advance(1); // the command waits for the menu to close
    // Two ticks pass before the check. The next song's Play then shows in the engine's calls.
    advance(1);
    EXPECT_EQ(engine_count("Play " + (m_directory / "second.wav").string()), 1) << "Next plays the next song";

    std::string title;
    // Only the title is read; the menu is closed without a choice.
    MenuAnswer context([&](QMenu& menu) { title = menu.title().toStdString(); });
    right_click(30, 30);
    ASSERT_TRUE(context.answered());
    EXPECT_EQ(title, "Context");
}

// The mini window stands for the main window: its right button opens the same menu at the
// pointer, and what is chosen there reaches the player while the bar stays.
TEST_F(DesktopAppTest, TheMiniWindowsRightButtonOpensTheContextMenuAtThePointer)
{
    start();
    command(CommandMiniMode);
    // The mini window exists once mini mode is on; all later messages go to its handle, not to
    // main().
    auto* bar = m_frame->window().mini_window();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(platform::is_window_visible(bar->handle()));

    QPoint shown_at;
    std::string title;
    bool marked_open = false;
    MenuAnswer always_on_top([&](QMenu& menu) {
        shown_at = menu.pos();
        title = menu.title().toStdString();
        marked_open = m_frame->window().menu_open();
        command_action(menu, CommandToggleAlwaysOnTop)->trigger();
    });
    platform::Point const pointer { 12, 6 };
    auto const at = platform::point_lparam(pointer.x, pointer.y);
    platform::send_message(bar->handle(), RightButtonDown, 0, at);
    platform::send_message(bar->handle(), RightButtonUp, 0, at);
    ASSERT_TRUE(always_on_top.answered());
    EXPECT_EQ(title, "Context");
    EXPECT_TRUE(marked_open) << "the player counts a menu as open while it shows";
    EXPECT_FALSE(m_frame->window().menu_open());
    // The pointer is mapped through the bar's handle, since the menu opens where the pointer was
    // on the bar.
    auto const screen_point = platform::client_to_screen(bar->handle(), pointer);
    EXPECT_EQ(shown_at, QPoint(screen_point.x, screen_point.y));
    advance(1);
    advance(1);
    EXPECT_TRUE(m_frame->settings().always_on_top);
    EXPECT_TRUE(platform::is_window_visible(bar->handle())) << "the bar stays";
    EXPECT_FALSE(platform::is_window_visible(main()));

    // The View menu's Mini Mode, checked meanwhile, switches back.
    auto* view = m_frame->menus().menu(menus::MenuView);
    // aboutToShow refreshes the check marks, here for the mode entered through the bar's menu.
    Q_EMIT view->aboutToShow();
    EXPECT_TRUE(command_action(*view, CommandToggleMiniMode)->isChecked());
    command(CommandToggleMiniMode);
    EXPECT_TRUE(platform::is_window_visible(main()));
    EXPECT_FALSE(platform::is_window_visible(bar->handle()));
}

// The tray lyric bar's right button opens the same menu while the bar stays.
TEST_F(DesktopAppTest, TheLyricBarsRightButtonOpensTheContextMenu)
{
    // Written before start so the frame reads the setting at start-up; the lyric bar exists only
    // with it.
    auto info = saved_info();
    info.write_int("MAIN", "traylyric", 1);
    ASSERT_TRUE(info.save());
    start();
    auto* bar = m_frame->lyric_windows().bar();
    ASSERT_NE(bar, nullptr);
    std::string title;
    MenuAnswer context([&](QMenu& menu) { title = menu.title().toStdString(); });
    auto const at = platform::point_lparam(8, 8);
    platform::send_message(bar->handle(), RightButtonDown, 0, at);
    platform::send_message(bar->handle(), RightButtonUp, 0, at);
    ASSERT_TRUE(context.answered());
    EXPECT_EQ(title, "Context");
}

TEST_F(DesktopAppTest, ChoosingASkinReskinsEveryWindowAndKeepsItsOwnTextColour)
{
    // A text style left by another skin must not stay.
    auto info = saved_info();
    // A colour the next skin does not use, so a left-over value can be told apart.
    info.write_int("TEXT_INFO", "normal", 0x332419);
    info.write_int("MAIN", "traylyric", 1);
    ASSERT_TRUE(info.save());
    start();
    auto* lyric_bar = m_frame->lyric_windows().bar();
    ASSERT_NE(lyric_bar, nullptr);
    // The bar is repainted before its face is read, so the comparison sees what the current skin
    // draws.
    platform::update_window(lyric_bar->handle());
    auto const light_bar = platform::window_face(lyric_bar->handle());
    auto const light_text = saved_info().read_int("TEXT_INFO", "normal", -1);
    EXPECT_NE(light_text, 0x332419) << "the start-up skin writes its own";
    auto const light_face = platform::window_face(main());

    // The skin is chosen by the command its menu entry carries, exactly as a click in the Skins
    // submenu would choose it.
    auto const skins = listed_skins();
    ASSERT_TRUE(skins.contains("벨모라_다크스킨"));
    command(skins.at("벨모라_다크스킨"));
    EXPECT_EQ(m_frame->window().current_skin_name(), "벨모라_다크스킨.velmora");
    EXPECT_EQ(m_frame->settings().skin_file, "벨모라_다크스킨.velmora");
    EXPECT_NE(platform::window_face(main()), light_face);
    EXPECT_EQ(saved_info().read_int("TEXT_INFO", "normal", -1), 0xF2E9E6) << "the dark skin's own text colour";
    // The panels are told the skin with theme -1, which stands for no colour theme.
    EXPECT_NE(play_list_log().find("skin -1 with its description"), std::string::npos) << play_list_log();
    EXPECT_EQ(control("PLAY").images[0].theme, -1);
    platform::update_window(lyric_bar->handle());
    EXPECT_NE(platform::window_face(lyric_bar->handle()), light_bar) << "the lyric bar wears the new skin too";

    // A colour theme recolours the skin; the panels hear the theme's number.
    command(ColorThemeFirstPredefined);
    EXPECT_EQ(m_frame->window().theme(), static_cast<int>(ColorThemeFirstPredefined));
    EXPECT_EQ(m_frame->settings().color_theme, static_cast<int>(ColorThemeFirstPredefined));
    EXPECT_NE(play_list_log().find("skin 5703 with its description"), std::string::npos);
    EXPECT_EQ(control("PLAY").images[0].theme, static_cast<int>(ColorThemeFirstPredefined));
    EXPECT_NE(saved_info().read_int("TEXT_INFO", "normal", -1), 0xF2E9E6) << "the theme recolours the text too";

    // The choice survives the player, theme and all.
    m_frame.reset();
    start();
    ASSERT_TRUE(m_frame->window().has_skin()) << "the skin is unpacked at start-up, theme or not";
    EXPECT_EQ(m_frame->window().current_skin_name(), "벨모라_다크스킨.velmora");
    EXPECT_EQ(m_frame->window().theme(), static_cast<int>(ColorThemeFirstPredefined));
    EXPECT_EQ(control("PLAY").images[0].theme, static_cast<int>(ColorThemeFirstPredefined));
    // Boxes from both starts are checked, since m_boxes is only cleared when a new fixture is
    // made.
    for (auto const& box : m_boxes)
        EXPECT_EQ(box.find("dudive.xml"), std::string::npos) << box;

    // Back to the original colours: the setting becomes empty and the skin's own text colour
    // returns.
    command(ColorThemeOriginal);
    EXPECT_EQ(m_frame->window().theme(), -1);
    EXPECT_EQ(m_frame->settings().color_theme, std::nullopt);
    EXPECT_EQ(m_frame->window().current_skin_name(), "벨모라_다크스킨.velmora");
    EXPECT_EQ(saved_info().read_int("TEXT_INFO", "normal", -1), 0xF2E9E6);
    m_frame.reset();
    start();
    EXPECT_EQ(m_frame->window().theme(), -1);
    EXPECT_EQ(saved_info().read_int("TEXT_INFO", "normal", -1), 0xF2E9E6);
}

TEST_F(DesktopAppTest, AButtonShowsItsTooltipWhereThePointerRests)
{
    start();
    auto const& play = control("PLAY");
    auto* widget = platform::native_widget(main());
    ASSERT_NE(widget, nullptr);
    QPoint const at(play.xpos + play.width / 2, play.ypos + play.height / 2);
    // A tooltip event is sent straight to the widget, at the button's centre in widget coordinates
    // with its global position, instead of waiting for a hover.
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), play.tooltip);
    EXPECT_FALSE(play.tooltip.empty());
    QToolTip::hideText();

    auto const& slider = control("VOL_BACK");
    // Queried from the tooltip table directly, just inside the slider's top-left corner.
    EXPECT_EQ(m_frame->window().tooltips().text_at(slider.xpos + 2, slider.ypos + 2), "") << "sliders show none";
}

TEST_F(DesktopAppTest, WithoutATrayThePlayerMinimisesWhereItWouldHide)
{
    // The frame asks through the fixture's lambda each time, so flipping this value mid-test
    // changes how later toggles act.
    m_desktop_has_tray = false;
    auto info = saved_info();
    // Both hide on start and tray on minimise are asked for; without a tray each becomes a
    // minimise.
    info.write_int("MAIN", "hidemode", 1);
    info.write_int("MAIN", "traymode", 1);
    ASSERT_TRUE(info.save());
    start();
    auto* widget = platform::native_widget(main());
    EXPECT_TRUE(platform::is_window_visible(main())) << "started minimised, not hidden where nothing finds it";
    EXPECT_TRUE(widget->isMinimized());
    EXPECT_FALSE(m_frame->settings().hidden);

    // The toggle and Minimize alternate here; the window stays visible and the setting stays not
    // hidden throughout.
    command(CommandTrayToggle);
    EXPECT_FALSE(widget->isMinimized()) << "the toggle brings a minimised player back";
    command(CommandTrayToggle);
    EXPECT_TRUE(widget->isMinimized());
    EXPECT_TRUE(platform::is_window_visible(main()));
    command(CommandTrayToggle);
    command(CommandMinimize);
    EXPECT_TRUE(widget->isMinimized());
    EXPECT_TRUE(platform::is_window_visible(main()));
    EXPECT_FALSE(m_frame->settings().hidden);

    // With a tray back, the toggle first restores the player, then Minimize hides it in the tray.
    m_desktop_has_tray = true;
    command(CommandTrayToggle);
    command(CommandMinimize);
    EXPECT_FALSE(platform::is_window_visible(main())) << "with a tray it hides there";
    EXPECT_TRUE(m_frame->settings().hidden);

    // Minimised by the desktop (its task bar, a key), the player goes into the tray too.
    command(CommandTrayToggle);
    ASSERT_TRUE(platform::is_window_visible(main()));
    // The desktop's own minimise reaches the frame through Qt's events. Up to ten rounds are
    // processed until the setting turns hidden.
    widget->showMinimized();
    for (int turn = 0; turn < 10 && !m_frame->settings().hidden; ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(m_frame->settings().hidden);
    EXPECT_FALSE(platform::is_window_visible(main()));
    command(CommandTrayToggle);
    EXPECT_TRUE(platform::is_window_visible(main()));
    EXPECT_FALSE(widget->isMinimized()) << "back as it was before";
}

TEST_F(DesktopAppTest, StartedInTheTrayItAsksOnceWhetherToPlay)
{
    // The question is answered "play" with "do not ask again"; other boxes are closed.
    m_box_closer.stop();
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The question is told apart from other boxes by its check box; the others are closed
        // unanswered.
        if (!box->checkBox()) {
            box->close();
            return;
        }
        asked = true;
        box->checkBox()->setChecked(true);
        for (auto* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole)
                button->click();
    });
    answer.start(10);
    auto info = saved_info();
    info.write_int("MAIN", "hidemode", 1);
    ASSERT_TRUE(info.save());
    auto const path = song("tray.wav");
    add_song(path.string());
    // The start-up steps are left undone so the question comes up during the ticks below.
    start(std::nullopt, false);
    EXPECT_FALSE(platform::is_window_visible(main()));
    for (int turn = 0; turn < 20 && !asked; ++turn)
        advance(1);
    // One more tick after the answer lets the play go through.
    advance(1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(engine_count("Play " + path.string()), 1);
    EXPECT_EQ(saved_info().read_int("MAIN", "playonstart", -1), 1);
    EXPECT_EQ(saved_info().read_int("MAIN", "traynotinevershow", -1), 1);

    // Asked never again: the next start from the tray plays at once.
    m_frame.reset();
    // engine_calls is cleared only when the fixture is made, so this second start's play counts as
    // the second.
    asked = false;
    start(std::nullopt, false);
    for (int turn = 0; turn < 20; ++turn)
        advance(1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(engine_count("Play " + path.string()), 2);
}

TEST_F(DesktopAppTest, AnEventNoticeShowsItsPageOnceAndNeverAgainWhenAskedSo)
{
    start();
    // The reply arriving before this point would find no notice query to answer.
    advance(1'000); // the notice query goes out a second after the start-up
    ASSERT_NE(m_frame->notices(), nullptr);

    // A reply with the marker but no web address, and one without the marker, both leave no popup.
    for (char const* refused : { "E1$@#file:///etc/passwd", "E1$@#javascript:alert(1)", "no marker" })
        notice_reply(refused);
    EXPECT_EQ(m_frame->notices()->popup(), nullptr) << "only web pages are shown";
    notice_reply("0$@#http://portal.test/old.html");
    EXPECT_EQ(m_frame->notices()->popup(), nullptr) << "the notice \"evpopno\" names was put away";

    // The text before the marker is the event id; the web address follows it.
    notice_reply("SPRING-7$@#http://portal.test/notice.html");
    auto* popup = m_frame->notices()->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->shown());
    EXPECT_EQ(popup->event_id(), "SPRING-7");
    // The popup opens at the main window's top-left corner.
    EXPECT_EQ(platform::window_rect(popup->handle()).top_left(), platform::window_rect(main()).top_left());

    // The button is hit 3 pixels inside its corner, pressed and released on the popup's own
    // handle.
    auto const& button = *popup->controls().find("NEVER_SHOW");
    auto const at = platform::point_lparam(button.xpos + 3, button.ypos + 3);
    platform::send_message(popup->handle(), LeftButtonDown, platform::MouseLeftButton, at);
    platform::send_message(popup->handle(), LeftButtonUp, 0, at);
    EXPECT_FALSE(popup->shown());
    EXPECT_EQ(m_frame->settings().event_popup, "SPRING-7");
    EXPECT_EQ(saved_info().read_string("MAIN", "evpopno"), "SPRING-7") << "written at once";
}

TEST_F(DesktopAppTest, TheAboutBoxAndTheSkinInformationOpenFromTheirCommands)
{
    start();
    std::string about_title;
    // ModalAnswer acts on the dialog from inside its loop; reject closes it so command() can
    // return.
    velmora::test::ModalAnswer<QDialog> about([&](QDialog& dialog) {
        about_title = dialog.windowTitle().toStdString();
        dialog.reject();
    });
    command(CommandAbout);
    EXPECT_EQ(about_title, "Velmora Player Information");

    std::vector<std::string> labels;
    velmora::test::ModalAnswer<QDialog> information([&](QDialog& dialog) {
        for (auto* label : dialog.findChildren<QLabel*>())
            labels.push_back(label->text().toStdString());
        dialog.accept();
    });
    command(CommandSkinInformation);
    // One of the information box's labels must carry the name from the current skin's description.
    EXPECT_NE(std::find(labels.begin(), labels.end(), m_frame->window().description().info().name), labels.end());
}

TEST_F(DesktopAppTest, OptionSwitchesFlipTheirSettingsAndShowTheirMarks)
{
    start();
    auto& settings = m_frame->settings();
    struct Switch {
        unsigned command;
        // A pointer into the live settings, so each check reads the value the command just
        // changed.
        bool* setting;
    };
    for (auto [id, setting] : { Switch { CommandToggleNotification, &settings.notification },
             Switch { CommandToggleTrayMode, &settings.tray_on_minimize },
             Switch { CommandToggleAlwaysOnTop, &settings.always_on_top },
             Switch { CommandTogglePlayOnStart, &settings.play_on_start },
             Switch { CommandToggleRemainingTime, &settings.time_display } }) {
        // The command id is traced so a failure names the switch.
        SCOPED_TRACE(id);
        // Each switch is flipped and flipped back, leaving every setting as it started.
        bool const before = *setting;
        command(id);
        EXPECT_NE(*setting, before);
        command(id);
        EXPECT_EQ(*setting, before);
    }
    // One flip more; the check expects always-on-top to have started off.
    command(CommandToggleAlwaysOnTop);
    EXPECT_TRUE(platform::native_widget(main())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* option = m_frame->menus().menu(menus::MenuOption);
    // Marks are set on aboutToShow, so the menu is refreshed before they are read.
    Q_EMIT option->aboutToShow();
    EXPECT_TRUE(command_action(*option, CommandToggleAlwaysOnTop)->isChecked());
    EXPECT_FALSE(command_action(*option, CommandToggleNotification)->isChecked());
    auto* play = m_frame->menus().menu(menus::MenuPlay);
    Q_EMIT play->aboutToShow();
    EXPECT_TRUE(command_action(*play, CommandLyricSearch)->isEnabled()) << "the search window opens";
    // Pause is disabled because this test never started a song.
    EXPECT_FALSE(command_action(*play, CommandPause)->isEnabled()) << "nothing plays";

    // Desktop Lyrics shows the desktop lyric with the lyric windows, and checked; again, not.
    auto* view = m_frame->menus().menu(menus::MenuView);
    // Both lyric windows are cleared first, so the toggle turns them on rather than off.
    settings.tray_lyric = false;
    settings.mini_lyric = false;
    command(CommandToggleDesktopLyric);
    EXPECT_TRUE(settings.mini_lyric && settings.tray_lyric);
    Q_EMIT view->aboutToShow();
    EXPECT_TRUE(command_action(*view, CommandToggleDesktopLyric)->isEnabled());
    EXPECT_TRUE(command_action(*view, CommandToggleDesktopLyric)->isChecked());
    EXPECT_TRUE(command_action(*view, CommandTrayLyric)->isChecked());
    // The second toggle clears the mini lyric; only that and the mark are checked.
    command(CommandToggleDesktopLyric);
    EXPECT_FALSE(settings.mini_lyric);
    Q_EMIT view->aboutToShow();
    EXPECT_FALSE(command_action(*view, CommandToggleDesktopLyric)->isChecked());
}

} // namespace
} // namespace velmora::app::test
