// The event notice: the portal's reply, the addresses that may be shown, and the popup that
// shows the page, fetches it once per address and reports "never show" to the main window.

#include "common/messages.h"
#include "http/tqscom.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/notice/notice_popup.h"
#include "player/notice/notice_reply.h"
#include "player/skin/skin_package.h"
#include "tests/common/scratch_directory.h"
#include "tests/platform/gui/gui_fixture.h"

#include <QTextBrowser>
#include <cstdlib>

namespace velmora::notice {
namespace {

namespace msg = velmora::messages;

// Each case pairs a reply body and the capacity the library reports with the expected identifier
// and address, or nullopt when nothing is to be shown.
TEST(NoticeReply, IdentifierAndAddressAroundTheMarker)
{
    struct Case {
        std::string_view body;
        std::size_t capacity;
        std::optional<std::pair<std::string, std::string>> notice;
    };
    using Notice = std::pair<std::string, std::string>;
    Case const cases[] = {
        { "E7$@#http://portal/n.html", 40, Notice { "E7", "http://portal/n.html" } },
        { "E7$@#http://portal/n.html\r\n", 40, Notice { "E7", "http://portal/n.html" } },
        { "$@#http://portal/", 40, Notice { "", "http://portal/" } },
        { "no marker at all", 40, std::nullopt },
        { "E7$@#http://p/", 10, std::nullopt }, // the library's "no reply"
        { "", 0, std::nullopt },
        // An identifier longer than "evpopno" keeps is cut, so that "never show" matches it.
        { "ABCDEFGHIJKLMNOPQ$@#https://p/", 64, Notice { "ABCDEFGHIJKLMN", "https://p/" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        auto const notice = parse_notice_reply(c.body, c.capacity);
        ASSERT_EQ(notice.has_value(), c.notice.has_value());
        if (notice) {
            EXPECT_EQ(Notice(notice->identifier, notice->address), *c.notice);
        }
    }
    // The cut counts bytes but stops at a whole UTF-8 character: each syllable here is three
    // bytes, so four syllables (12 bytes) fit under 14 and a fifth (15) would not.
    EXPECT_EQ(stored_identifier("공지사항이벤트"), "공지사항") << "cut on a character, never inside one";
}

// Only http and https in any letter case, with a host and an optional port, pass. Other schemes,
// relative paths, an empty host, user info, spaces, control bytes and a leading blank are all
// refused.
TEST(NoticeReply, OnlyWebPagesAreShownOrOpened)
{
    for (std::string_view address :
        { "http://portal.example/notice.html", "HTTPS://portal.example:8443/a?b=c", "http://127.0.0.1:8765/n" })
        EXPECT_TRUE(is_web_address(address)) << address;
    for (std::string_view address :
        { "file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "data:text/html,<p>x</p>",
            "ftp://portal/x", "/notice.html", "http://", "http:///x", "http://user@evil.example/", "http://portal/a b",
            "http://portal/\x01", "about:blank", "", " http://portal/" })
        EXPECT_FALSE(is_web_address(address)) << address;
}

// Builds the popup from the shipped default skin with a real main window, and replaces fetching,
// releasing and link opening with recorders, so no network is touched.
class NoticePopupTest : public platform::fixture::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Points the cache into the scratch directory before unpacking, so the skin lands in the
        // test's own folder.
        ASSERT_EQ(::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1), 0);
        skin::SkinUnpacker unpacker(VELMORA_DIST_DIR);
        ASSERT_TRUE(unpacker.unpack(skin::skins_folder(VELMORA_DIST_DIR) / std::string(skin::default_skin_file)));
        ASSERT_TRUE(description.load(unpacker.skin_dir()));
        // The handler reads lparam as a C string, the identifier. The popup check guards messages
        // that come before the popup exists.
        main_window = platform::create_window({ "MainTest", "Player", 0,
            [this](platform::WindowHandle, unsigned message, platform::WParam, platform::LParam lparam) {
                // The popup is still shown when the main window hears of "never show".
                if (message == msg::NoticeNeverShow)
                    never_shown.emplace_back(
                        std::string(reinterpret_cast<char const*>(lparam)), popup && popup->shown());
                return platform::LResult(0);
            },
            true });
        // The popup is expected to open at this rectangle's top-left, 120,80.
        platform::move_window(main_window, { 120, 80, 540, 260 });
        // The fetch hook keeps the window and message the reply must come back on. Returning true
        // reports the fetch as started.
        popup = std::make_unique<NoticePopup>(NoticePopupParts { .main_window = main_window,
            .fetch =
                [this](std::string const& url, platform::WindowHandle window, unsigned message) {
                    fetched.push_back(url);
                    reply_window = window;
                    reply_message = message;
                    return true;
                },
            .release = [this](void* handle) { released.push_back(handle); },
            .open_link = [this](std::string const& url) { opened.push_back(url); } });
        ASSERT_TRUE(popup->load_skin(description, -1, {}));
    }
    void TearDown() override
    {
        // The popup goes first, while the main window whose handle it holds still exists.
        popup.reset();
        platform::destroy_window(main_window);
        ::unsetenv("XDG_CACHE_HOME");
        GuiTest::TearDown();
    }

    // The page's reply as the HTTP library delivers it.
    void deliver(std::string body)
    {
        // The capacity is the body's size plus 16, so it never falls below the body. The handle
        // points at the reply itself, so the release hook must hand back that same pointer.
        TqsReply reply {};
        reply.body.capacity = static_cast<std::uint32_t>(body.size() + 16);
        reply.body.start = body.data();
        reply.body.end = body.data() + body.size();
        reply.handle = &reply;
        // The body points into the local string, so the message must be handled before
        // send_message returns, as the check below relies on.
        platform::send_message(
            reply_window, reply_message, reply.body.capacity, reinterpret_cast<platform::LParam>(&reply));
        EXPECT_EQ(released.back(), &reply) << "every reply is released";
    }

    test::ScratchDirectory scratch;
    skin::SkinDescription description;
    platform::WindowHandle main_window { 0 };
    std::unique_ptr<NoticePopup> popup;
    std::vector<std::string> fetched;
    std::vector<void*> released;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, bool>> never_shown;
    platform::WindowHandle reply_window { 0 };
    unsigned reply_message { 0 };
};

// The browser area must take the geometry of the skin's ENOTICE_BROWER_INFO control, and the reply
// is routed to NoticePageReply.
TEST_F(NoticePopupTest, ShowsThePageAtTheMainWindowAndFetchesEachAddressOnce)
{
    EXPECT_FALSE(popup->shown());
    ASSERT_TRUE(popup->show("http://portal.example/notice.html"));
    EXPECT_TRUE(popup->shown());
    EXPECT_TRUE(platform::is_window_visible(popup->handle()));
    EXPECT_EQ(platform::window_rect(popup->handle()).top_left(), (platform::Point { 120, 80 }));
    auto const* area = popup->controls().find("ENOTICE_BROWER_INFO");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(popup->view()->geometry(), QRect(area->xpos, area->ypos, area->width, area->height));
    EXPECT_EQ(reply_message, msg::NoticePageReply);

    // The page's image names a file address; only the rendered text is checked.
    deliver("<html><body><p>Concert <b>tonight</b></p><img src=\"file:///etc/passwd\"></body></html>");
    EXPECT_TRUE(popup->view()->toPlainText().contains(QStringLiteral("Concert tonight")));

    // Showing an address already fetched only shows it again, while a new address is fetched.
    popup->show("http://portal.example/notice.html");
    EXPECT_EQ(fetched.size(), 1u) << "the same address is not fetched again";
    popup->show("http://portal.example/other.html");
    EXPECT_EQ(fetched,
        (std::vector<std::string> { "http://portal.example/notice.html", "http://portal.example/other.html" }));
}

// A refused address makes show return false, leaves the popup hidden and starts no fetch.
TEST_F(NoticePopupTest, AddressesThatAreNoWebPagesAreNeverShown)
{
    for (std::string address : { "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x" }) {
        EXPECT_FALSE(popup->show(address)) << address;
        EXPECT_FALSE(popup->shown());
    }
    EXPECT_TRUE(fetched.empty());
}

TEST_F(NoticePopupTest, LinksOpenInTheBrowserOnlyWhenTheyAreWebPages)
{
    popup->show("http://portal.example/news/notice.html");
    for (char const* link : { "http://shop.example/tickets", "details.html", "file:///etc/passwd", "javascript:x()" })
        Q_EMIT popup->view()->anchorClicked(QUrl(QString::fromUtf8(link)));
    EXPECT_EQ(opened,
        (std::vector<std::string> { "http://shop.example/tickets", "http://portal.example/news/details.html" }));
}

// "EVENT-2024-SPRING" is 17 bytes, so the main window hears it cut to 14, "EVENT-2024-SPR".
TEST_F(NoticePopupTest, NeverShowTellsTheMainWindowTheIdentifierBeforeItHides)
{
    popup->set_event_id("EVENT-2024-SPRING");
    popup->show("http://portal.example/notice.html");
    auto const* button = popup->controls().find("NEVER_SHOW");
    ASSERT_NE(button, nullptr);
    // The button's centre, in the popup's own coordinates, packed as a mouse message's point.
    auto const at = platform::point_lparam(button->xpos + button->width / 2, button->ypos + button->height / 2);
    platform::send_message(popup->handle(), msg::LeftButtonDown, platform::MouseLeftButton, at);
    platform::send_message(popup->handle(), msg::LeftButtonUp, 0, at);
    ASSERT_EQ(never_shown.size(), 1u);
    EXPECT_EQ(never_shown[0].first, "EVENT-2024-SPR");
    EXPECT_TRUE(never_shown[0].second) << "told before the popup hides";
    EXPECT_FALSE(popup->shown());
    EXPECT_FALSE(platform::is_window_visible(popup->handle()));

    // The popup shows again after "never show", and EXIT hides it without telling the main window
    // anything.
    popup->show("http://portal.example/notice.html");
    auto const* exit = popup->controls().find("EXIT");
    auto const exit_at = platform::point_lparam(exit->xpos + exit->width / 2, exit->ypos + exit->height / 2);
    platform::send_message(popup->handle(), msg::LeftButtonDown, platform::MouseLeftButton, exit_at);
    platform::send_message(popup->handle(), msg::LeftButtonUp, 0, exit_at);
    EXPECT_FALSE(popup->shown());
    EXPECT_EQ(never_shown.size(), 1u) << "EXIT only closes";
}

} // namespace
} // namespace velmora::notice
