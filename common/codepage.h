#pragma once
// Text is bytes in the active multibyte code page: the locale's charset (UTF-8 on any current
// Linux) or CP949 when VELMORA_CODEPAGE=CP949. Every helper here is multibyte-aware: it never
// splits a double-byte character and never takes a trail byte for a delimiter.

#include <bit>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::common {

enum class CodePage {
    Utf8,
    Cp949,
};

// The code page chosen at first use: VELMORA_CODEPAGE (CP949 or UTF-8), else the locale's
// charset, else UTF-8. Tests may override it for the calling process.
CodePage active_code_page();
void set_active_code_page(CodePage);
// True when an encoding label (any case) names the Korean code page: CP949, UHC, EUC-KR,
// KS_C_5601-1987, windows-949 and their kin.
bool names_korean_code_page(std::string_view name);

// Conversions through iconv. Invalid input bytes become '?' (one per undecodable unit) rather
// than failing; the result is always valid in the target encoding.
std::string to_utf8(std::string_view text, CodePage from = active_code_page());
std::string from_utf8(std::string_view utf8, CodePage to = active_code_page());
std::u16string to_utf16(std::string_view text, CodePage from = active_code_page());
std::string from_utf16(std::u16string_view utf16, CodePage to = active_code_page());
// UTF-16 held as bytes in the given order (after any byte-order mark), converted; an odd last
// byte is dropped. The one reading of UTF-16 files: text files, ".reg" files, play lists.
std::string from_utf16_bytes(std::string_view bytes, std::endian order, CodePage to = active_code_page());

// Length in bytes of the character that starts at text[at] (1 for ASCII, invalid or cut
// sequences; 2 for a CP949 lead byte 0x81-0xFE followed by a byte; 2-4 for UTF-8).
std::size_t character_length(std::string_view text, std::size_t at, CodePage = active_code_page());

// Search on character boundaries only. npos when absent.
std::size_t find_character(std::string_view text, char wanted, std::size_t from = 0, CodePage = active_code_page());
std::size_t find_last_character(std::string_view text, char wanted, CodePage = active_code_page());
std::size_t find_text(
    std::string_view text, std::string_view wanted, std::size_t from = 0, CodePage = active_code_page());

// Trims ASCII spaces, tabs, CR and LF at both ends (never bytes inside a double-byte character).
std::string_view trim(std::string_view text, CodePage = active_code_page());

// ASCII case changes that leave double-byte characters untouched.
std::string to_upper(std::string_view text, CodePage = active_code_page());
std::string to_lower(std::string_view text, CodePage = active_code_page());
bool equals_ignoring_case(std::string_view a, std::string_view b);
// Whether wanted occurs in UTF-8 text, ASCII letters in either case and every other byte exactly
// (as SQLite's LIKE compares). An empty wanted occurs everywhere.
bool contains_ignoring_ascii_case(std::string_view text, std::string_view wanted);

// The longest prefix of text with at most max_bytes bytes that ends on a character boundary.
std::size_t cut_length(std::string_view text, std::size_t max_bytes, CodePage = active_code_page());

// Copies text into a caller buffer of buffer_size bytes, cut on a character boundary and
// always NUL-terminated (nothing is written when buffer_size is 0). Returns bytes copied.
std::size_t copy_cut(char* buffer, std::size_t buffer_size, std::string_view text, CodePage = active_code_page());

// A text file's bytes as UTF-8: a UTF-16 (either order) or UTF-8 byte-order mark decides and is
// dropped; other text that is not UTF-8 is taken to be in the Korean code page, as old files are.
std::string text_file_to_utf8(std::string_view bytes);

// A text in the active code page as a path for the file system (whose names are UTF-8), and back.
std::filesystem::path to_fs_path(std::string_view text);
std::string from_fs_path(std::filesystem::path const&);

} // namespace velmora::common
