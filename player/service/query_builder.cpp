/*
 * Builds service query strings into one capacity-bounded buffer; every add goes through
 * append_pair(), which checks the whole pair against m_capacity before appending anything.
 */
#include "player/service/query_builder.h"

#include "common/codepage.h"

#include <algorithm>
#include <charconv>

namespace velmora::service {

QueryBuilder::QueryBuilder(std::string_view base_url, std::size_t capacity)
    : m_base_url(std::string(base_url))
{
    reserve_query(capacity);
}

void QueryBuilder::reserve_query(std::size_t capacity)
{
    // emplace() replaces any previous query with an empty string, so reserving discards pairs
    // already added.
    m_query.emplace();
    m_query->reserve(capacity);
    m_capacity = capacity;
}

void QueryBuilder::set_base_url(std::string_view base_url)
{
    m_base_url.emplace(base_url);
}

std::optional<std::string> QueryBuilder::full_url() const
{
    if (!m_base_url || !m_query)
        return std::nullopt;
    return *m_base_url + "?" + *m_query;
}

AddResult QueryBuilder::append_pair(std::string_view name, std::string_view value)
{
    if (!m_query)
        reserve_query(default_capacity);
    std::size_t const separator = m_query->empty() ? 0 : 1;
    // The capacity bounds only the query, not the base URL or "?": with "a=1" held, adding b=22
    // needs 3 + 1 + 1 + 1 + 2 = 8 bytes.
    if (m_query->size() + separator + name.size() + 1 + value.size() > m_capacity)
        return AddResult::DoesNotFit;
    if (separator)
        *m_query += '&';
    *m_query += name;
    *m_query += '=';
    *m_query += value;
    return AddResult::Added;
}

AddResult QueryBuilder::add_number(char const* name, std::int32_t value)
{
    if (name == nullptr)
        return AddResult::NotAdded;
    // Sixteen bytes hold any int32 in decimal, the longest being -2147483648 at 11 characters, so
    // to_chars cannot run out of room here.
    char digits[16];
    auto* const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    return append_pair(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

AddResult QueryBuilder::add_raw(char const* name, char const* value)
{
    if (name == nullptr || value == nullptr)
        return AddResult::NotAdded;
    return append_pair(name, *value ? std::string_view(value) : empty_value);
}

AddResult QueryBuilder::add_encoded(char const* name, char const* value)
{
    return add_escaped(name, value, Encoding::DropSpaces);
}

AddResult QueryBuilder::add_escaped(char const* name, char const* value, Encoding encoding)
{
    if (name == nullptr || value == nullptr)
        return AddResult::NotAdded;
    std::string text(value);
    // With spaces dropped, a value of spaces only becomes empty and is sent as empty_value; with
    // spaces kept, an empty value gives "name=" alone.
    if (encoding == Encoding::DropSpaces)
        std::erase(text, ' ');
    if (text.empty())
        return append_pair(name, encoding == Encoding::DropSpaces ? empty_value : std::string_view());
    // Escaping triples the length: "A b" with spaces dropped is sent as "%41%62", so a value of n
    // UTF-8 bytes needs 3n bytes of capacity.
    return append_pair(name, percent_escape_utf8(text));
}

AddResult SpaceKeepingQueryBuilder::add_encoded_keeping_spaces(char const* name, char const* value)
{
    return add_escaped(name, value, Encoding::KeepSpaces);
}

std::string percent_escape_utf8(std::string_view text)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string const utf8 = common::to_utf8(text);
    std::string escaped;
    escaped.reserve(utf8.size() * 3);
    for (unsigned char byte : utf8) {
        escaped += '%';
        escaped += digits[byte >> 4];
        escaped += digits[byte & 0x0F];
    }
    return escaped;
}

} // namespace velmora::service
