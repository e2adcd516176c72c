#pragma once
// The event notice popup: a small skinned window from the skin's "NOTICE" section (its face
// "ENOTICE_BACK" stretched as left cap, tile and right cap; "EXIT" and "NEVER_SHOW") with the
// notice page in a rich-text view placed at "ENOTICE_BROWER_INFO". It stands at the main
// window's top-left corner; a press on its face moves it.
//
// No browser engine is embedded: the page is fetched through the HTTP library and shown as
// rich text. No script runs, nothing is read from the disk or the network for it (images
// included), and a link opens in the user's browser, web addresses only. "NEVER_SHOW" tells
// the main window the event's identifier (a copy, during a synchronous send) before the popup
// hides, so that this notice is not offered again.
//
// Everything runs on the GUI thread; the page's reply arrives as a window message.

#include "platform/core/window.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_tooltips.h"
#include "player/skin/skinned_window.h"
#include "player/skin/theme.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTextBrowser;

namespace velmora::notice {

inline constexpr char const* popup_class = "CEventPopupWnd";
inline constexpr char const* popup_caption = "Velmora Notice";

struct NoticePopupParts {
    platform::WindowHandle main_window { 0 }; // placed on it, reports to it
    platform::WindowHandle owner { 0 };
    // Starts the page request: the reply comes to the window as the message (the HTTP
    // library's AsyncSendRequest). False when it could not be started.
    std::function<bool(std::string const& url, platform::WindowHandle window, unsigned message)> fetch;
    // Releases a delivered reply (DeleteResponse with the record's handle).
    std::function<void(void* handle)> release;
    // Opens a web address in the user's browser.
    std::function<void(std::string const& url)> open_link;
};

class NoticePopup {
public:
    explicit NoticePopup(NoticePopupParts);
    ~NoticePopup();
    NoticePopup(NoticePopup const&) = delete;
    NoticePopup& operator=(NoticePopup const&) = delete;

    // Reads the "NOTICE" sections of the skin (at creation and after every skin change) and
    // shapes the popup, keeping its place. False, with the reason, when the skin has none.
    std::expected<void, std::string> load_skin(
        skin::SkinDescription const&, int theme, skin::ThemeValues, bool double_density = false);

    void set_event_id(std::string_view identifier); // kept as "evpopno" keeps it
    // Shows the page: fetched when no page has been shown yet or the address differs from the
    // last one, kept otherwise. An address that is no web page is never fetched nor shown.
    bool show(std::string const& address);
    void hide();

    bool shown() const { return m_shown; }
    std::string const& event_id() const { return m_event_id; }
    std::string const& current_address() const { return m_address; }
    int pages_requested() const { return m_requests; }
    platform::WindowHandle handle() const { return m_window.handle(); }
    QTextBrowser* view() const { return m_view; }
    skin::SkinControlList& controls() { return m_window.controls(); }

private:
    platform::LResult handle_message(platform::WindowHandle, unsigned message, platform::WParam, platform::LParam);
    void clicked(skin::SkinControl&);
    void never_show();
    void place();

    NoticePopupParts m_parts;
    skin::SkinnedWindow m_window;
    std::unique_ptr<skin::SkinTooltips> m_tooltips;
    QTextBrowser* m_view { nullptr }; // a child of the popup's native window
    std::string m_event_id;
    std::string m_address;
    bool m_shown { false };
    int m_requests { 0 };
};

} // namespace velmora::notice
