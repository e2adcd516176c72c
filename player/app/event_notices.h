#pragma once
// The event notice of the main window: one query to the portal a second after the start-up's
// last step (timer 1501), the popup with the notice page when the reply names an event other
// than the last one the user put away ("evpopno"), and "evpopno" written at once when the user
// asks never to see that notice again.

#include "common/profile.h"
#include "platform/core/window.h"
#include "player/binding/http_binding.h"
#include "player/controller/player_ports.h"
#include "player/notice/notice_popup.h"
#include "player/settings/settings.h"

#include <functional>
#include <memory>
#include <string>

namespace velmora::app {

struct EventNoticeParts {
    platform::WindowHandle main_window { 0 };
    platform::WindowHandle owner { 0 };
    settings::Settings* settings { nullptr };
    common::ProfileFile* info { nullptr }; // Info.ini: "evpopno"
    binding::HttpBinding* http { nullptr }; // loaded by the start-up's last step
    controller::ProgramLauncher* launcher { nullptr };
    // The skin the popup is drawn from: the live description, its theme and values.
    std::function<skin::SkinDescription const*()> description;
    std::function<int()> theme;
    std::function<skin::ThemeValues()> theme_values;
    std::string query_url; // the portal's notice query
};

class EventNotices {
public:
    explicit EventNotices(EventNoticeParts);
    ~EventNotices();

    // Timer 1501: the query goes out; its reply comes as NoticeReply.
    void request();
    // NoticeReply: shows the popup for a new event. The reply is released in every case.
    void reply(platform::WParam body_capacity, platform::LParam reply_record);
    // NoticeNeverShow: the identifier becomes "evpopno", written to Info.ini at once.
    void never_show(char const* identifier);
    // The popup, if one was made, follows a new skin.
    void skin_changed();

    notice::NoticePopup* popup() const { return m_popup.get(); }

private:
    EventNoticeParts m_parts;
    std::unique_ptr<notice::NoticePopup> m_popup;
};

} // namespace velmora::app
