#pragma once
// User-interface texts: the ISLANG table of language identifiers and the LanguageTable of the
// 238 language texts, each with its "sz_" key and built-in default, loaded from the language
// file ("VELMORA_KOREAN.ini", section "MSG") in the program directory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::common {

// "ISLANG_KOREAN" for 18, "ISLANG_ALL" for 0, "" for an identifier not in the table.
std::string_view islang_name(std::uint32_t language_identifier);
// The identifier of an ISLANG name ("ISLANG_KOREAN" -> 18); none for a name not in the table.
std::optional<std::uint32_t> islang_identifier(std::string_view name);

inline constexpr int language_text_count = 238;
inline constexpr std::string_view missing_language_text = "### Error Resource Msg.. ###";

class LanguageTable {
public:
    LanguageTable(); // every text at its built-in default

    // Reads the identifier from the local version file ("Verstamp.dll" in directory) and
    // derives the language name and file name; a missing file or entry means identifier 0.
    void set_up(std::filesystem::path const& directory);
    void set_up_identifier(std::uint32_t language_identifier);
    // Loads every text from the language file in directory (defaults for what it lacks).
    void load(std::filesystem::path const& directory);

    // The text with "\r\n" escapes turned into line breaks; missing_language_text for an
    // index that was not loaded.
    std::string text(int index) const;
    std::string text(std::string_view key) const;

    std::string const& file_name() const { return m_file_name; } // "VELMORA_KOREAN.ini"
    std::string const& language_name() const { return m_language_name; } // "_KOREAN"

    static std::string_view key(int index); // "sz_no_lyric" for 5; "" out of range
    static std::string_view default_text(int index); // "no lyrics" for 5
    static int index_of(std::string_view key); // -1 when unknown

private:
    std::string m_base_name { "VELMORA" };
    std::string m_file_name { "VELMORA" };
    std::string m_language_name;
    std::vector<std::pair<int, std::string>> m_texts;
};

} // namespace velmora::common
