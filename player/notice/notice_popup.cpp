#include "player/notice/notice_popup.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/trace.h"
#include "http/tqscom.h"
#include "platform/gui/window_ops.h"
#include "player/notice/notice_reply.h"
#include "player/skin/skin_section_loader.h"

#include <QTextBrowser>
#include <QUrl>

namespace velmora::notice {

namespace {

namespace msg = velmora::messages;

constexpr std::string_view window_section = "NOTICE";
constexpr std::string_view page_area = "ENOTICE_BROWER_INFO";

// A rich-text view that loads nothing by itself: the page's images, style sheets and links
// to local files stay unread.
class NoticeView final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int, QUrl const&) override { return {}; }
};

// The page's bytes as text: UTF-8 when they are, else the active code page (the HTTP library
// converts bodies it was told are UTF-8 into it).
QString page_text(std::string_view bytes)
{
    auto const utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromStdString(common::to_utf8(bytes));
}

} // namespace

NoticePopup::NoticePopup(NoticePopupParts parts)
    : m_parts(std::move(parts))
    , m_window({ .class_name = popup_class, .caption = popup_caption, .owner = m_parts.owner, .tool_window = true })
{
    m_window.set_click_handler([this](skin::SkinControl& control) { clicked(control); });
    m_window.set_message_handler(
        [this](platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam) {
            return handle_message(window, message, wparam, lparam);
        });
    m_tooltips = std::make_unique<skin::SkinTooltips>(m_window.handle(), [this] { return &m_window.controls(); });
    if (auto* parent = platform::native_widget(m_window.handle())) {
        m_view = new NoticeView(parent);
        m_view->setFrameShape(QFrame::NoFrame); // the skin's face frames the page
        m_view->setOpenLinks(false);
        m_view->setOpenExternalLinks(false);
        m_view->hide();
        QObject::connect(m_view, &QTextBrowser::anchorClicked, m_view, [this](QUrl const& url) {
            // A link of the page is read against the page's own address.
            QUrl const page(QString::fromStdString(m_address));
            std::string const address = page.resolved(url).toString(QUrl::FullyEncoded).toStdString();
            if (is_web_address(address) && m_parts.open_link)
                m_parts.open_link(address);
            else
                common::trace("notice link refused: %s\r\n", address.c_str());
        });
    }
}

NoticePopup::~NoticePopup() = default;

std::expected<void, std::string> NoticePopup::load_skin(
    skin::SkinDescription const& description, int theme, skin::ThemeValues values, bool double_density)
{
    skin::SkinSectionLoader loader(theme, values, double_density);
    if (auto loaded = m_window.load(description, window_section, loader); !loaded)
        return loaded;
    place();
    return {};
}

void NoticePopup::set_event_id(std::string_view identifier)
{
    m_event_id = stored_identifier(identifier);
}

bool NoticePopup::show(std::string const& address)
{
    if (!is_web_address(address)) {
        common::trace("notice page refused: %s\r\n", address.c_str());
        return false;
    }
    if (m_requests == 0 || address != m_address) {
        m_address = address;
        if (m_view)
            m_view->clear();
        if (m_parts.fetch && m_parts.fetch(address, m_window.handle(), msg::NoticePageReply))
            ++m_requests;
    }
    place();
    m_window.show(true);
    if (m_view) {
        m_view->show();
        m_view->setFocus();
    }
    m_shown = true;
    return true;
}

void NoticePopup::hide()
{
    m_window.show(false);
    m_shown = false;
}

// At the main window's top-left corner, with the page at its area of the face.
void NoticePopup::place()
{
    auto const main = platform::window_rect(m_parts.main_window);
    m_window.move_to(main.top_left());
    if (!m_view)
        return;
    if (auto const* area = m_window.controls().find(page_area))
        m_view->setGeometry(area->xpos, area->ypos, area->width, area->height);
}

platform::LResult NoticePopup::handle_message(
    platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    if (message != msg::NoticePageReply || !lparam)
        return 0;
    auto const& reply = *reinterpret_cast<TqsReply const*>(lparam);
    if (wparam > no_reply_capacity && reply.body.start && m_view)
        m_view->setHtml(page_text(std::string_view(reply.body.start, reply.body.end)));
    else
        common::trace("notice page: no reply\r\n");
    if (m_parts.release)
        m_parts.release(reply.handle);
    return 0;
}

void NoticePopup::clicked(skin::SkinControl& control)
{
    if (control.name == "EXIT")
        hide();
    else if (control.name == "NEVER_SHOW")
        never_show();
}

// The main window hears of it first (and writes "evpopno"); the identifier it gets is a copy
// that lives through the send.
void NoticePopup::never_show()
{
    std::string const identifier = m_event_id;
    platform::send_message(
        m_parts.main_window, msg::NoticeNeverShow, 0, reinterpret_cast<platform::LParam>(identifier.c_str()));
    common::trace(" void CEventPopupWnd::NeverShowPopup()\r\n");
    hide();
}

} // namespace velmora::notice
