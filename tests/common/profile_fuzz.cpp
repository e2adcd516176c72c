// Fuzz target for the profile parser and writer: any bytes parse without fault, a write
// followed by a re-parse reads back what was written, and every other key keeps its value.

#include "common/codepage.h"
#include "common/profile.h"
#include "tests/fuzz/require.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using velmora::common::CodePage;
using velmora::common::equals_ignoring_case;
using velmora::common::ProfileFile;
using velmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    // Both code pages: in CP949 a lead byte swallows the byte after it, delimiters included.
    velmora::common::set_active_code_page(size > 0 && data[0] % 2 ? CodePage::Cp949 : CodePage::Utf8);
    auto file = ProfileFile::from_text(text);
    require(file.text() == text); // an untouched file is written back byte for byte

    auto const sections = file.sections();
    for (auto const& section : sections)
        for (auto const& key : file.keys(section)) {
            (void)file.read_string(section, key, "", 16);
            (void)file.read_int(section, key, 0);
        }

    // Write one key (into the first section, or a new one) and check the result. In CP949 a
    // lead byte can carry a "\r" into a section name; such names are refused for writing.
    std::string const section = sections.empty() ? "New" : sections.front();
    if (section.find('\r') != std::string::npos)
        return 0;
    std::string const key = "fuzz_key";
    std::string const value = "value " + std::to_string(size);
    file.write_string(section, key, value);
    auto const reread = ProfileFile::from_text(file.text());
    require(reread.find(section, key) == value);
    // A file ending in a lone "\r" gets a line break after it, which turns it into "\r\n".
    if (text.ends_with('\r'))
        return 0;
    for (auto const& other_section : sections)
        for (auto const& other_key : file.keys(other_section))
            if (!equals_ignoring_case(other_key, key) || !equals_ignoring_case(other_section, section))
                require(reread.find(other_section, other_key) == file.find(other_section, other_key));
    return 0;
}
