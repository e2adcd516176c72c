#include "common/printable_text.h"

#include <gtest/gtest.h>

namespace velmora::common {
namespace {

TEST(PrintableText, ControlCharactersBecomeEscapes)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    Case const cases[] = {
        { "main/face.bmp", "main/face.bmp" },
        { "\x1B]0;owned\x07title", "\\x1B]0;owned\\x07title" },
        { "\x1B[2J", "\\x1B[2J" },
        { std::string("a\0b", 3), "a\\x00b" },
        { "tab\there\r\n", "tab\\x09here\\x0D\\x0A" },
        { "del\x7F", "del\\x7F" },
        { "csi\xC2\x9B"
          "31m",
            "csi\\u009B31m" },
        { "\xC2\xA0 and \xEB\xB2\xA8", "\xC2\xA0 and \xEB\xB2\xA8" }, // printable UTF-8 stays
        { "cut\xC2", "cut\xC2" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

} // namespace
} // namespace velmora::common
