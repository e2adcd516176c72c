/*
 * Sends the portal's notice query, turns its reply into a NoticePopup, and records the identifier
 * of a notice the user never wants again. Every service comes in through EventNoticeParts, copied
 * at construction: the HTTP binding, settings, Info.ini, launcher and skin accessors. request
 * starts the query, reply handles its answer, never_show writes the chosen identifier, and
 * skin_changed reloads the popup's skin. A new popup replaces the one held before.
 */
#include "player/app/event_notices.h"

#include "common/messages.h"
#include "common/trace.h"
#include "http/tqscom.h"
#include "platform/gui/window_ops.h"
#include "player/notice/notice_reply.h"

namespace velmora::app {

EventNotices::EventNotices(EventNoticeParts parts)
    : m_parts(std::move(parts))
{ }

EventNotices::~EventNotices() = default;

void EventNotices::request()
{
    // Without a binding or a URL nothing is sent; only a return of 1 counts as sent.
    if (!m_parts.http || m_parts.query_url.empty())
        return;
    if (m_parts.http->async_send_request(
            m_parts.query_url.c_str(), m_parts.main_window, messages::NoticeReply, nullptr, 0, nullptr, nullptr)
        != 1)
        common::trace("event notices: the query could not be sent\r\n");
}

void EventNotices::reply(platform::WParam body_capacity, platform::LParam reply_record)
{
    if (!reply_record)
        return;
    // The LParam is the address of the library's reply record; its body is the range from start to
    // end, and a null start gives an empty body.
    auto const& reply = *reinterpret_cast<TqsReply const*>(reply_record);
    std::string_view const body
        = reply.body.start ? std::string_view(reply.body.start, reply.body.end) : std::string_view();
    // The WParam carries the body's capacity, handed to the parser with the body.
    auto const notice = notice::parse_notice_reply(body, static_cast<std::size_t>(body_capacity));
    // The record goes back to the library before anything is shown.
    if (m_parts.http)
        m_parts.http->delete_response(reply.handle);
    // A reply that does not parse, or that names the identifier stored by never_show, shows
    // nothing.
    if (!notice || notice->identifier == m_parts.settings->event_popup)
        return;
    // Only addresses that pass is_web_address are shown; any other is traced and dropped.
    if (!notice::is_web_address(notice->address)) {
        common::trace("event notice refused: %s\r\n", notice->address.c_str());
        return;
    }
    auto const* description = m_parts.description ? m_parts.description() : nullptr;
    if (!description)
        return;
    // The popup reaches the binding and launcher only through the pointers copied into these
    // callbacks; fetch counts as sent only when the send returns 1.
    auto popup = std::make_unique<notice::NoticePopup>(notice::NoticePopupParts { .main_window = m_parts.main_window,
        .owner = m_parts.owner,
        .fetch =
            [http = m_parts.http](std::string const& url, platform::WindowHandle window, unsigned message) {
                return http
                    && http->async_send_request(url.c_str(), window, message, nullptr, 0, nullptr, nullptr) == 1;
            },
        .release =
            [http = m_parts.http](void* handle) {
                if (http)
                    http->delete_response(handle);
            },
        .open_link =
            [launcher = m_parts.launcher](std::string const& url) {
                if (launcher)
                    launcher->open_page(url);
            } });
    // The last argument is true when the screen's pixel ratio is above 1. On failure the new popup
    // is discarded and any earlier one stays.
    if (auto loaded
        = popup->load_skin(*description, m_parts.theme(), m_parts.theme_values(), platform::screen_pixel_ratio() > 1.0);
        !loaded) {
        common::trace("event notice: %s\r\n", loaded.error().c_str());
        return;
    }
    popup->set_event_id(notice->identifier);
    popup->show(notice->address);
    // The earlier popup, if any, is destroyed here.
    m_popup = std::move(popup);
}

void EventNotices::never_show(char const* identifier)
{
    if (!identifier)
        return;
    // An empty stored identifier is kept as "0", so "evpopno" is never written empty.
    m_parts.settings->event_popup = notice::stored_identifier(identifier);
    if (m_parts.settings->event_popup.empty())
        m_parts.settings->event_popup = "0";
    // Saved at once, not at exit.
    m_parts.info->write_string("MAIN", "evpopno", m_parts.settings->event_popup);
    m_parts.info->save();
}

void EventNotices::skin_changed()
{
    auto const* description = m_parts.description ? m_parts.description() : nullptr;
    // Without a popup there is nothing to reload; a failed load is only traced.
    if (!m_popup || !description)
        return;
    if (auto loaded = m_popup->load_skin(
            *description, m_parts.theme(), m_parts.theme_values(), platform::screen_pixel_ratio() > 1.0);
        !loaded)
        common::trace("event notice: %s\r\n", loaded.error().c_str());
}

} // namespace velmora::app
