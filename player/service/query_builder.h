#pragma once
// QueryBuilder assembles a service URL: an endpoint address, "?" and name=value pairs.
//
// The service expects values as UTF-8 with every byte percent-escaped ("abc" is sent as
// %61%62%63); the player holds text in the active code page, so the encoded forms convert
// before they escape. The query lives in one buffer whose capacity is fixed when it is
// reserved; a parameter that would not fit is refused whole and the query stays as it was.
// Pairs are only ever appended: adding a name twice gives two pairs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::service {

enum class AddResult {
    NotAdded, // a null name or value
    Added,
    DoesNotFit, // the pair would overflow the reserved capacity; nothing was appended
};

class QueryBuilder {
public:
    // Every request of the automatic lookup and the statistics reserves this much.
    static constexpr std::size_t request_capacity = 2048;
    // The capacity reserved when a parameter is added before any reservation, and the one
    // the lyric search window uses.
    static constexpr std::size_t default_capacity = 520;
    // What stands for an empty value in the plain encoded and raw forms.
    static constexpr std::string_view empty_value = "*****";

    QueryBuilder() = default;
    explicit QueryBuilder(std::string_view base_url, std::size_t capacity = request_capacity);

    // The value's spaces are dropped, the rest is converted to UTF-8 and every byte escaped;
    // an empty value (or one of spaces only) is sent as "*****".
    AddResult add_encoded(char const* name, char const* value);
    // name=decimal ("%s=%d").
    AddResult add_number(char const* name, std::int32_t value);
    // The value unchanged, for texts known to be URL-safe (signatures, times, identifiers);
    // an empty value is sent as "*****".
    AddResult add_raw(char const* name, char const* value);

    // Empties the query and fixes a new capacity.
    void reserve_query(std::size_t capacity);
    void set_base_url(std::string_view);
    void clear_query() { m_query.reset(); }
    void clear_base_url() { m_base_url.reset(); }

    std::optional<std::string> const& base_url() const { return m_base_url; }
    std::optional<std::string> const& query() const { return m_query; }
    std::size_t capacity() const { return m_capacity; }
    // base URL + "?" + query; nothing when either is absent.
    std::optional<std::string> full_url() const;

protected:
    enum class Encoding {
        DropSpaces, // the plain encoded form
        KeepSpaces, // the spaces-kept form of the derived builder
    };
    AddResult add_escaped(char const* name, char const* value, Encoding);

private:
    // Appends "name=" + value (with "&" before all but the first pair) when it fits.
    AddResult append_pair(std::string_view name, std::string_view value);

    std::optional<std::string> m_base_url;
    std::optional<std::string> m_query;
    std::size_t m_capacity { 0 };
};

// The builder with one more form, for texts that must reach the service as the user sees
// them (the artist and title exactly as read from the file's tag).
class SpaceKeepingQueryBuilder : public QueryBuilder {
public:
    using QueryBuilder::QueryBuilder;

    // The value with its spaces, converted and escaped; an empty value gives "name=" and
    // nothing after it.
    AddResult add_encoded_keeping_spaces(char const* name, char const* value);
};

// Every byte of the UTF-8 form of text (active code page) as "%" and two lowercase hex digits.
std::string percent_escape_utf8(std::string_view text);

} // namespace velmora::service
