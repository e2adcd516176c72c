#pragma once
// Song notices through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). One notice stands at a time: each replaces the previous one. At most one
// request is on its way; a notice that comes meanwhile waits for the answer (which names the
// notice to replace) and only the newest waiting one is sent.
//
// Runs on the GUI thread of a Qt application; the answers arrive through its event loop.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace velmora::banner {

// What a notice shows for the two texts the player hands over (artist and title, or the two
// halves of a stream title): the title as the summary and the artist as the body; a single
// text alone is the summary. The body is escaped for servers that read markup in it.
struct NoticeText {
    QString summary;
    QString body;
    friend bool operator==(NoticeText const&, NoticeText const&) = default;
};
NoticeText notice_text(QString const& first, QString const& second, bool body_markup);

class DesktopNotifier {
public:
    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(DesktopNotifier const&) = delete;
    DesktopNotifier& operator=(DesktopNotifier const&) = delete;

    // The notice for the two texts (notice_text); false when there is no session bus.
    bool show(QString const& first, QString const& second);

private:
    void send(NoticeText const&);

    struct State;
    std::shared_ptr<State> m_state; // shared with the answers still on their way
};

} // namespace velmora::banner
