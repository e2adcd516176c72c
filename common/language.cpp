#include "common/language.h"

#include "common/codepage.h"
#include "common/local_version.h"
#include "common/profile.h"

#include <algorithm>

namespace velmora::common {

namespace {

constexpr std::string_view text_section = "MSG";
constexpr std::size_t text_buffer_size = 260;

// Language files write a line break inside a value as the four characters \r\n.
std::string with_line_breaks(std::string_view text)
{
    constexpr std::string_view escape = "\\r\\n";
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = find_text(text, escape); at != std::string_view::npos; at = find_text(text, escape, from)) {
        result.append(text.substr(from, at - from));
        result += "\r\n";
        from = at + escape.size();
    }
    result.append(text.substr(from));
    return result;
}

// Built-in defaults are kept as UTF-8 and shown in the active code page.
std::string default_in_active_code_page(int index)
{
    return from_utf8(LanguageTable::default_text(index));
}

} // namespace

LanguageTable::LanguageTable()
{
    m_texts.reserve(language_text_count);
    for (int index = 0; index < language_text_count; ++index)
        m_texts.emplace_back(index, default_in_active_code_page(index));
}

void LanguageTable::set_up(std::filesystem::path const& directory)
{
    set_up_identifier(
        static_cast<std::uint32_t>(read_local_version(local_version_path(directory)).language_identifier));
}

void LanguageTable::set_up_identifier(std::uint32_t language_identifier)
{
    m_language_name.clear();
    m_file_name = m_base_name;
    std::string_view name = islang_name(language_identifier);
    if (name.empty())
        return; // "VELMORA" names no file, so every text keeps its default
    // "ISLANG_KOREAN" -> "_KOREAN": the letters of "ISLANG" go from the front.
    name.remove_prefix(std::min(name.size(), name.find_first_not_of("ISLANG")));
    m_language_name = name;
    m_file_name = m_base_name + m_language_name + ".ini";
}

void LanguageTable::load(std::filesystem::path const& directory)
{
    auto const file = ProfileFile::load(directory / m_file_name);
    m_texts.clear();
    for (int index = 0; index < language_text_count; ++index)
        m_texts.emplace_back(
            index, file.read_string(text_section, key(index), default_in_active_code_page(index), text_buffer_size));
}

std::string LanguageTable::text(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_texts.size())
        return std::string(missing_language_text);
    return with_line_breaks(m_texts[static_cast<std::size_t>(index)].second);
}

std::string LanguageTable::text(std::string_view key) const
{
    return text(index_of(key));
}

} // namespace velmora::common
