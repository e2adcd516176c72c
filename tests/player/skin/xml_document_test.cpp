/*
 * Checks the skin XML reader: it parses raw bytes in UTF-8, in UTF-16 of either byte order and in
 * code page 949, and hands texts and attributes out in the process's active code page. It also
 * covers XPath-style selection where only elements count as children, refusal of malformed input
 * with an error message, and the atoi-like reading of numbers in parse_int. Parsing returns an
 * object that tests false on failure and carries error(). Selection yields a node that may be null
 * rather than failing.
 */
#include "common/codepage.h"
#include "player/skin/xml_document.h"

#include <gtest/gtest.h>
#include <string>

namespace velmora::skin {
namespace {

// Views the string's characters as bytes without copying, so the string must outlive the span.
std::span<std::uint8_t const> bytes(std::string const& text)
{
    return { reinterpret_cast<std::uint8_t const*>(text.data()), text.size() };
}

// Puts the byte-order mark for the chosen order first, then writes each UTF-16 code unit as two
// bytes, high byte first for big-endian.
std::string utf16(std::u16string const& text, bool big_endian)
{
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        out += big_endian ? std::string { high, low } : std::string { low, high };
    }
    return out;
}

std::string const skin_name_utf8 = "\xEB\xB2\xA8\xEB\xAA\xA8\xEB\x9D\xBC"; // 벨모라

TEST(XmlDocument, ReadsEveryEncodingASkinMayBeWrittenIn)
{
    // Every case must yield this same UTF-8 name and the Version attribute, whatever encoding the
    // bytes arrive in.
    std::string const body = "<DUDIVE Version=\"1.0\"><Name>" + skin_name_utf8 + "</Name></DUDIVE>";
    std::string const cp949_body = common::from_utf8(body, common::CodePage::Cp949);
    struct Case {
        char const* what;
        std::string file;
    };
    Case const cases[] = {
        { "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + body },
        { "UTF-16LE", utf16(u"<DUDIVE Version=\"1.0\"><Name>\uBCA8\uBAA8\uB77C</Name></DUDIVE>", false) },
        { "UTF-16BE", utf16(u"<DUDIVE Version=\"1.0\"><Name>\uBCA8\uBAA8\uB77C</Name></DUDIVE>", true) },
        { "declared EUC-KR", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>" + cp949_body },
        { "declared ks_c_5601-1987", "<?xml version=\"1.0\" encoding=\"ks_c_5601-1987\"?>" + cp949_body },
        { "undeclared legacy bytes", cp949_body },
    };
    // The last case has no declaration and no byte-order mark, so the reader must recognise the
    // legacy bytes on its own.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = XmlDocument::parse(bytes(c.file));
        ASSERT_TRUE(document) << document.error();
        EXPECT_EQ(document->select_single("//Name").text(), skin_name_utf8);
        EXPECT_EQ(document->select_single("//DUDIVE").attribute_or("Version", ""), "1.0");
    }
}

TEST(XmlDocument, HandsTextsOnInTheActiveCodePage)
{
    auto document = XmlDocument::parse(bytes("<a name=\"" + skin_name_utf8 + "\">" + skin_name_utf8 + "</a>"));
    ASSERT_TRUE(document);
    // The code page applies to the whole process. It is set only after the parse has been
    // asserted, and it is put back at the end so that later tests read UTF-8 again.
    common::set_active_code_page(common::CodePage::Cp949);
    std::string const expected = common::from_utf8(skin_name_utf8, common::CodePage::Cp949);
    EXPECT_EQ(document->select_single("//a").text(), expected);
    EXPECT_EQ(document->select_single("//a").attribute("name"), expected);
    common::set_active_code_page(common::CodePage::Utf8);
}

TEST(XmlDocument, SelectsFirstMatchesAndWalksElementsOnly)
{
    auto document = XmlDocument::parse(bytes(R"(<Root>
        <Controls>
          <!-- a comment the skin author left -->
          <Button name="PLAY" xpos="10"><Image path="/a.bmp"/><?tool keep?><Image path="/b.bmp"/></Button>
          text between
          <Button name="STOP"/>
        </Controls>
        <Deep><Controls><Button name="LATER"/></Controls></Deep>
      </Root>)"));
    ASSERT_TRUE(document) << document.error();
    // The first Controls in document order is chosen, not the one under Deep. Its children skip
    // the comment, the processing instruction and the loose text, which leaves the two Buttons.
    auto controls = document->select_single("//Controls").children();
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].attribute_or("name", ""), "PLAY");
    EXPECT_EQ(controls[0].children().size(), 2u);
    EXPECT_EQ(controls[0].int_attribute("xpos", -1), 10);
    // A missing attribute yields the given default rather than 0.
    EXPECT_EQ(controls[0].int_attribute("ypos", -1), -1);
    EXPECT_FALSE(controls[1].attribute("xpos"));
    // Unlike select_single, this collects the matches under both Controls elements.
    EXPECT_EQ(document->select_all("//Button").size(), 3u);
    EXPECT_TRUE(document->select_single("//Missing").is_null());
    EXPECT_TRUE(document->select_single("//[bad").is_null()); // an invalid path finds nothing
}

TEST(XmlDocument, RefusesMalformedDocumentsWithWhere)
{
    // Empty input, a mismatched close tag, an unterminated attribute value, a document without an
    // element and one with two roots are each refused with a message.
    for (std::string text : { "", "<a><b></a>", "<a attr=\"1></a>", "just text", "<a/><b/>" }) {
        auto document = XmlDocument::parse(bytes(text));
        ASSERT_FALSE(document) << text;
        EXPECT_FALSE(document.error().empty());
    }
}

TEST(XmlDocument, NumbersReadLikeAtoi)
{
    struct Case {
        char const* text;
        int value;
    };
    // Leading zeros do not mean octal, reading stops at the first non-digit, and no digits give 0.
    // Values beyond int are held at its limits; the minimum is written as -2147483647 - 1 because
    // 2147483648 alone does not fit in an int.
    Case const cases[] = { { "08", 8 }, { "128", 128 }, { " -500", -500 }, { "+7", 7 }, { "12px", 12 }, { "abc", 0 },
        { "", 0 }, { "-", 0 }, { "16711935", 16711935 }, { "99999999999", 2147483647 },
        { "-99999999999", -2147483647 - 1 } };
    for (auto const& c : cases)
        EXPECT_EQ(parse_int(c.text), c.value) << c.text;
}

} // namespace
} // namespace velmora::skin
