/*
 * Drains the system layer's queue every 10 ms from whatever loop is running, dispatching each
 * message until a Quit appears. The Quit's code is kept and reposted when the pump is destroyed.
 */
#include "platform/gui/modal_pump.h"

#include "common/messages.h"
#include "platform/core/message_loop.h"

namespace velmora::platform {
namespace {

// Pumps do not nest into each other: the innermost dialog's pump does the work.
bool g_pumping = false;
constexpr int pump_interval_ms = 10;

} // namespace

ModalPump::ModalPump()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { pump(); });
    m_timer.start(pump_interval_ms);
}

ModalPump::~ModalPump()
{
    m_timer.stop();
    if (m_quit_seen)
        post_quit_message(m_quit_code);
}

void ModalPump::pump()
{
    // Once a Quit is seen, later messages stay queued for the player's loop.
    if (g_pumping || m_quit_seen)
        return;
    g_pumping = true;
    Message message;
    while (peek_message(message)) {
        if (message.message == messages::Quit) {
            m_quit_seen = true;
            m_quit_code = static_cast<int>(message.wparam);
            break;
        }
        dispatch_message(message);
    }
    g_pumping = false;
}

} // namespace velmora::platform
