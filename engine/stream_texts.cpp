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
        m_next = (m_next + 1) % m_buffers.size();
        common::copy_cut(buffer, stream_text_size, text);
    }
    // The stream-text message carries -100000 in its wParam.
    auto marker = static_cast<platform::WParam>(static_cast<platform::LParam>(-100000));
    return platform::post_message(
        window, messages::EngineStreamText, marker, reinterpret_cast<platform::LParam>(buffer));
}

} // namespace velmora::engine
