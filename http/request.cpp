/*
 * Copies every caller text into strings the request owns, so the caller's pointers need not
 * outlive the export call. complete then points a reply record at those copies and at the
 * request's own body. The seven-argument form fills the TqsReply and the description form fills
 * the TqsExtendedReply.
 */
#include "http/request.h"

namespace velmora::http {
namespace {

std::optional<std::string> copy_of(char const* text)
{
    // A null text stays absent, so text() returns null for it, just as the record leaves that tag
    // null.
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

Request::Request(char const* url, platform::WindowHandle window, unsigned message, char const* tag1,
    std::int32_t number, char const* tag2, char const* tag3)
    : m_url(url)
    , m_window(window)
    , m_message(message)
    , m_texts { copy_of(tag1), copy_of(tag2), copy_of(tag3), std::nullopt, std::nullopt }
    , m_numbers { number, 0 }
    , m_extended(false)
{ }

Request::Request(
    char const* url, platform::WindowHandle window, unsigned message, TqsRequestDescription const& description)
    : m_url(url)
    , m_window(window)
    , m_message(message)
    , m_texts { copy_of(description.text1), copy_of(description.text2), copy_of(description.text3),
        copy_of(description.text4), copy_of(description.text5) }
    , m_numbers { description.number1, description.number2 }
    , m_extended(true)
{ }

char* Request::text(std::size_t index)
{
    return m_texts[index] ? m_texts[index]->data() : nullptr;
}

platform::LParam Request::complete(BodyBuffer body)
{
    // The body is moved in before view() is taken, so the record points into the request's buffer
    // and not into the moved-from one.
    m_body = std::move(body);
    if (m_extended) {
        m_extended_reply
            = { text(0), text(1), text(2), text(3), m_numbers[0], m_numbers[1], text(4), this, m_body.view() };
        return reinterpret_cast<platform::LParam>(&m_extended_reply);
    }
    m_reply = { text(0), text(1), text(2), m_body.view(), this, m_numbers[0] };
    return reinterpret_cast<platform::LParam>(&m_reply);
}

} // namespace velmora::http
