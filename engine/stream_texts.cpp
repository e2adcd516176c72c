/*
 * Copies each text into the next buffer of a rotating pool and posts that buffer's address to the
 * window.
 */
#include "engine/stream_texts.h"

#include "common/codepage.h"
#include "common/messages.h"

namespace velmora::engine {

bool StreamTexts::post(platform::WindowHandle window, std::string_view text)
{
    if (window == 0)
        return false;
    char* buffer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        buffer = m_buffers[m_next].data();
        // The index wraps after the eighth buffer, so the first buffer is reused next.
        m_next = (m_next + 1) % m_buffers.size();
        common::copy_cut(buffer, stream_text_size, text);
    }
    return platform::post_message(window, messages::EngineStreamText,
        static_cast<platform::WParam>(messages::stream_text_marker), reinterpret_cast<platform::LParam>(buffer));
}

} // namespace velmora::engine
