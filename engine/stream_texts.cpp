#include "engine/stream_texts.h"

#include "common/codepage.h"
#include "common/messages.h"

#include <cctype>

namespace velmora::engine {

std::optional<std::string> title_from_metadata(std::string_view metadata)
{
    constexpr std::string_view title_key = "StreamTitle='";
    if (auto at = common::find_text(metadata, title_key); at != std::string_view::npos) {
        auto rest = metadata.substr(at + title_key.size());
        auto end = common::find_text(rest, "';");
        if (end == std::string_view::npos)
            end = common::find_last_character(rest, '\'');
        if (end == std::string_view::npos)
            end = rest.size();
        return std::string(rest.substr(0, end));
    }
    constexpr std::string_view caption_key = "Caption : ";
    if (auto at = common::find_text(metadata, caption_key); at != std::string_view::npos)
        return std::string(metadata.substr(at + caption_key.size()));
    return std::nullopt;
}

int leading_number(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 1'000'000; ++at)
        value = value * 10 + (text[at] - '0');
    return static_cast<int>(value);
}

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
    return platform::post_message(window, messages::EngineStreamText, marker, reinterpret_cast<platform::LParam>(buffer));
}

} // namespace velmora::engine
