/*
 * Picks the process's text code page once, either UTF-8 or the Korean CP949, and keeps it in an
 * atomic that set_active_code_page can override. On top of that it offers byte-string helpers that
 * step one whole character at a time through character_length, so that searching, trimming, case
 * changes and cutting never split or match inside a multibyte character. In UTF-8 an ASCII byte
 * cannot occur inside a multibyte sequence, so several helpers take a plain byte search instead.
 * The file and path converters at the end use the active code page to decide whether text passes
 * through unchanged.
 */
#include "common/codepage.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

namespace velmora::common {

namespace {

// -1 until the first use decides.
std::atomic<int> g_active_code_page { -1 };

// A non-empty VELMORA_CODEPAGE overrides the locale. Any name that is not a Korean code page, such
// as "latin1", selects UTF-8.
CodePage code_page_from_environment()
{
    if (char const* chosen = std::getenv("VELMORA_CODEPAGE"); chosen && *chosen)
        return names_korean_code_page(chosen) ? CodePage::Cp949 : CodePage::Utf8;
    // The user's locale, asked without touching the process's global locale.
    CodePage result = CodePage::Utf8;
    // A null result from newlocale leaves the default of UTF-8. The locale is freed only when it
    // was created.
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        if (char const* codeset = nl_langinfo_l(CODESET, locale); codeset && names_korean_code_page(codeset))
            result = CodePage::Cp949;
        freelocale(locale);
    }
    return result;
}

bool is_continuation(unsigned char byte)
{
    // Continuation bytes have the form 10xxxxxx, which covers 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

// Strictly valid UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_length(std::string_view text, std::size_t at)
{
    // Positions past the end read as 0, which is not a continuation byte, so a sequence cut short
    // at the end counts as a single byte.
    auto byte = [&](std::size_t offset) -> unsigned char {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
    };
    unsigned char const lead = byte(0);
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return is_continuation(byte(1)) ? 2 : 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char const second = byte(1);
        // The second byte after E0 must be at least A0, which rules out overlong forms, and after
        // ED at most 9F, which rules out surrogates. "\xE2\x82\xAC", for example, gives 3.
        bool const second_ok = lead == 0xE0 ? (second >= 0xA0 && second <= 0xBF)
            : lead == 0xED                  ? (second >= 0x80 && second <= 0x9F)
                                            : is_continuation(second);
        return second_ok && is_continuation(byte(2)) ? 3 : 1;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char const second = byte(1);
        // After F0 the second byte must be at least 90, which rules out overlong forms, and after
        // F4 at most 8F, which keeps code points at or below U+10FFFF.
        bool const second_ok = lead == 0xF0 ? (second >= 0x90 && second <= 0xBF)
            : lead == 0xF4                  ? (second >= 0x80 && second <= 0x8F)
                                            : is_continuation(second);
        return second_ok && is_continuation(byte(2)) && is_continuation(byte(3)) ? 4 : 1;
    }
    // Stray continuation bytes and the leads F5 to FF count as one-byte characters.
    return 1;
}

// A position is a character boundary in UTF-8 unless a valid sequence that starts in the
// three bytes before it covers it. A lead byte never occurs inside a valid sequence, so the
// check is local.
bool is_utf8_boundary(std::string_view text, std::size_t position)
{
    // For "é" (C3 A9), position 1 is not a boundary: the two-byte sequence that starts one byte
    // back covers it.
    for (std::size_t back = 1; back <= 3 && back <= position; ++back)
        if (utf8_length(text, position - back) > back)
            return false;
    return true;
}

bool is_trim_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only one-byte characters are changed. In CP949 the second byte of a character can fall in the
// ASCII letter range, and stepping by character keeps those bytes intact.
template<typename Change> std::string change_case(std::string_view text, CodePage code_page, Change change)
{
    std::string result(text);
    for (std::size_t at = 0; at < result.size();) {
        std::size_t const length = character_length(result, at, code_page);
        if (length == 1)
            result[at] = change(result[at]);
        at += length;
    }
    return result;
}

} // namespace

// Plain ASCII comparison: it runs while the active code page is still being decided.
bool names_korean_code_page(std::string_view name)
{
    // Equal length plus strncasecmp means a whole-name match ignoring case, so "cp949" matches
    // while "CP9490" does not.
    for (std::string_view candidate :
        { "CP949", "UHC", "EUC-KR", "EUCKR", "949", "MSCP949", "MS949", "WINDOWS-949", "KS_C_5601-1987" })
        if (name.size() == candidate.size() && strncasecmp(name.data(), candidate.data(), name.size()) == 0)
            return true;
    return false;
}

CodePage active_code_page()
{
    // A value of -1 means no decision has been made yet.
    int value = g_active_code_page.load(std::memory_order_relaxed);
    if (value < 0) {
        value = static_cast<int>(code_page_from_environment());
        int expected = -1;
        // When two threads decide at once, the first value stored wins and the other thread
        // returns that stored value, so every caller sees the same code page.
        if (!g_active_code_page.compare_exchange_strong(expected, value))
            value = expected;
    }
    return static_cast<CodePage>(value);
}

void set_active_code_page(CodePage code_page)
{
    // Replaces the code page even after it was decided, and takes effect for every later call.
    g_active_code_page.store(static_cast<int>(code_page), std::memory_order_relaxed);
}

std::size_t character_length(std::string_view text, std::size_t at, CodePage code_page)
{
    // Returning 1 past the end lets callers' loops always move forward.
    if (at >= text.size())
        return 1;
    if (code_page == CodePage::Utf8)
        return utf8_length(text, at);
    auto const lead = static_cast<unsigned char>(text[at]);
    // A CP949 lead byte from 0x81 to 0xFE takes the next byte whatever that byte is. A lead in the
    // last position counts alone.
    return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

std::size_t find_character(std::string_view text, char wanted, std::size_t from, CodePage code_page)
{
    if (from >= text.size())
        return std::string_view::npos;
    if (code_page == CodePage::Utf8 && static_cast<unsigned char>(wanted) < 0x80) {
        // An ASCII byte is never part of a multibyte UTF-8 sequence.
        return text.find(wanted, from);
    }
    // Only one-byte characters can match. In UTF-8 a wanted byte of 0x80 or more therefore finds
    // only a stray invalid byte.
    for (std::size_t at = from; at < text.size();) {
        std::size_t const length = character_length(text, at, code_page);
        if (length == 1 && text[at] == wanted)
            return at;
        at += length;
    }
    return std::string_view::npos;
}

std::size_t find_last_character(std::string_view text, char wanted, CodePage code_page)
{
    if (code_page == CodePage::Utf8 && static_cast<unsigned char>(wanted) < 0x80)
        return text.rfind(wanted);
    std::size_t found = std::string_view::npos;
    // CP949 second bytes cannot be recognised when reading backwards, so the walk always starts at
    // the front and keeps the last match.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const length = character_length(text, at, code_page);
        if (length == 1 && text[at] == wanted)
            found = at;
        at += length;
    }
    return found;
}

std::size_t find_text(std::string_view text, std::string_view wanted, std::size_t from, CodePage code_page)
{
    // from may equal the text's size, so an empty wanted text found at the end returns that size.
    if (from > text.size())
        return std::string_view::npos;
    if (wanted.empty())
        return from;
    if (code_page == CodePage::Utf8) {
        // A byte match that begins inside a multibyte character is rejected, and the search
        // resumes one byte later.
        for (std::size_t at = text.find(wanted, from); at != std::string_view::npos; at = text.find(wanted, at + 1))
            if (is_utf8_boundary(text, at))
                return at;
        return std::string_view::npos;
    }
    // The loop tries only character starts and stops once fewer bytes than wanted remain.
    for (std::size_t at = from; at + wanted.size() <= text.size(); at += character_length(text, at, code_page))
        if (text.compare(at, wanted.size(), wanted) == 0)
            return at;
    return std::string_view::npos;
}

std::string_view trim(std::string_view text, CodePage code_page)
{
    std::size_t begin = 0;
    // Leading spaces are single bytes that each start a character, so a byte scan is correct here
    // in both code pages.
    while (begin < text.size() && is_trim_space(text[begin]))
        ++begin;
    text.remove_prefix(begin);
    if (code_page == CodePage::Utf8) {
        // ASCII bytes always stand alone in UTF-8.
        std::size_t end = text.size();
        while (end > 0 && is_trim_space(text[end - 1]))
            --end;
        return text.substr(0, end);
    }
    std::size_t end = 0;
    // end follows the last character that is not a space, and every multibyte character counts as
    // not a space.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const length = character_length(text, at, code_page);
        if (length > 1 || !is_trim_space(text[at]))
            end = at + length;
        at += length;
    }
    return text.substr(0, end);
}

std::string to_upper(std::string_view text, CodePage code_page)
{
    return change_case(text, code_page, ascii_upper);
}

std::string to_lower(std::string_view text, CodePage code_page)
{
    return change_case(text, code_page, ascii_lower);
}

// Both texts are split by the active code page in step with each other. One-byte characters are
// compared ignoring ASCII case, and multibyte characters must match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    CodePage const code_page = active_code_page();
    for (std::size_t at = 0; at < a.size();) {
        std::size_t const length = character_length(a, at, code_page);
        if (length != character_length(b, at, code_page))
            return false;
        if (length == 1) {
            if (ascii_lower(a[at]) != ascii_lower(b[at]))
                return false;
        } else if (a.compare(at, length, b, at, length) != 0) {
            return false;
        }
        at += length;
    }
    return true;
}

bool contains_ignoring_ascii_case(std::string_view text, std::string_view wanted)
{
    // Compares bytes without regard to character boundaries or the code page, and an empty wanted
    // text always matches.
    return wanted.empty()
        || !std::ranges::search(text, wanted, [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }).empty();
}

std::size_t cut_length(std::string_view text, std::size_t max_bytes, CodePage code_page)
{
    if (max_bytes >= text.size())
        return text.size();
    if (code_page == CodePage::Utf8) {
        std::size_t end = max_bytes;
        // Backs off to the nearest boundary. For "aé" (61 C3 A9) with max_bytes 2, position 2
        // falls inside "é", so the cut is 1.
        while (end > 0 && !is_utf8_boundary(text, end))
            --end;
        return end;
    }
    std::size_t end = 0;
    // Adds whole characters while the next one still fits. A two-byte character that would cross
    // max_bytes is left out entirely.
    while (end < text.size()) {
        std::size_t const next = end + character_length(text, end, code_page);
        if (next > max_bytes)
            break;
        end = next;
    }
    return end;
}

std::size_t copy_cut(char* buffer, std::size_t buffer_size, std::string_view text, CodePage code_page)
{
    if (buffer == nullptr || buffer_size == 0)
        return 0;
    // One byte is kept back for the NUL, and the returned length does not count it. With a 4-byte
    // buffer, "abcde" copies "abc" and returns 3.
    std::size_t const length = cut_length(text, buffer_size - 1, code_page);
    if (length != 0) // an empty view may carry a null pointer, which memcpy must not see
        std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

std::string text_file_to_utf8(std::string_view bytes)
{
    // A UTF-16 byte-order mark selects UTF-16 decoding, and the mark itself is dropped.
    if (bytes.starts_with("\xFF\xFE"))
        return from_utf16_bytes(bytes.substr(2), std::endian::little, CodePage::Utf8);
    if (bytes.starts_with("\xFE\xFF"))
        return from_utf16_bytes(bytes.substr(2), std::endian::big, CodePage::Utf8);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    std::string utf8 = to_utf8(bytes, CodePage::Utf8);
    // If reading the bytes as UTF-8 leaves them unchanged they are returned as they are; otherwise
    // they are read as CP949.
    return utf8 == bytes ? utf8 : to_utf8(bytes, CodePage::Cp949);
}

std::filesystem::path to_fs_path(std::string_view text)
{
    // Under UTF-8 the text is used as the path without conversion; otherwise it is converted to
    // UTF-8 first.
    if (active_code_page() == CodePage::Utf8)
        return std::filesystem::path(std::string(text));
    return std::filesystem::path(to_utf8(text));
}

std::string from_fs_path(std::filesystem::path const& path)
{
    // The path string is returned as it is under UTF-8 and converted from UTF-8 otherwise.
    if (active_code_page() == CodePage::Utf8)
        return path.string();
    return from_utf8(path.string());
}

} // namespace velmora::common
