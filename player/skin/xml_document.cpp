/*
 * Loads skin XML into a pugixml document after normalising its text encoding, and wraps nodes for
 * attribute and text access with conversion from UTF-8. load reads the file within a size limit
 * and hands the bytes to parse. parse sends UTF-16/32 straight to pugixml, converts CP949 text to
 * UTF-8, and passes UTF-8 or Latin-1 on with the matching encoding. It then requires exactly one
 * root element. An XmlNode holds only pugixml's internal node pointer, so it is usable only while
 * its XmlDocument lives. select_single and select_all run XPath queries and turn a malformed
 * expression into an empty result.
 */
#include "player/skin/xml_document.h"

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/text_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <pugixml.hpp>

namespace velmora::skin {

namespace {

bool starts_with_bytes(std::span<std::uint8_t const> data, std::initializer_list<std::uint8_t> prefix)
{
    // The data must be at least as long as the prefix; std::equal then compares byte by byte from
    // the start.
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// UTF-16 or UTF-32 in any order, with or without a byte-order mark: pugixml converts these.
bool is_wide_encoding(std::span<std::uint8_t const> data)
{
    // Checks the two UTF-16 byte-order marks, and, for data without a mark, a '<' followed or
    // preceded by a zero byte.
    return starts_with_bytes(data, { 0xFF, 0xFE }) || starts_with_bytes(data, { 0xFE, 0xFF })
        || starts_with_bytes(data, { '<', 0 }) || starts_with_bytes(data, { 0, '<' });
}

// UTF-8 passes through the sanitizer unchanged exactly when it is valid.
bool is_valid_utf8(std::string_view text)
{
    return common::to_utf8(text, common::CodePage::Utf8) == text;
}

// The value of encoding="..." in the XML declaration, lower-cased; empty when not declared.
std::string declared_encoding(std::string_view head)
{
    // Only a declaration at the very start counts, so a UTF-8 byte-order mark must already be
    // stripped, as parse does.
    if (!head.starts_with("<?xml"))
        return {};
    // Without "?>" the npos end keeps the whole head, which parse limits to its first 256 bytes.
    auto end = head.find("?>");
    auto declaration = head.substr(0, end);
    // find takes the first "encoding" in the declaration, and the value is the text inside the
    // first quote after it.
    auto key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return {};
    auto quote = declaration.find_first_of("\"'", key);
    if (quote == std::string_view::npos)
        return {};
    // The closing quote must match the opening one, so encoding='EUC-KR' and encoding="EUC-KR"
    // both give "euc-kr".
    auto close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string_view::npos)
        return {};
    std::string name(declaration.substr(quote + 1, close - quote - 1));
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool is_korean_legacy_encoding(std::string_view name)
{
    // Names are compared after lower-casing in declared_encoding, so "CP949" matches "cp949".
    static constexpr std::array names = { "euc-kr", "euc_kr", "euckr", "cp949", "ms949", "uhc", "windows-949",
        "x-windows-949", "ks_c_5601-1987", "ks_c_5601", "ksc5601", "korean" };
    return std::ranges::find(names, name) != names.end();
}

std::string describe(pugi::xml_parse_result const& result)
{
    return common::printf_string("%s at offset %lld", result.description(), static_cast<long long>(result.offset));
}

} // namespace

// Skips C whitespace, takes one optional sign, then reads digits up to the first non-digit; text
// without digits gives 0. For example, " +12px" gives 12, "-99999999999" gives INT32_MIN and
// "99999999999" gives INT32_MAX.
int parse_int(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()
        && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' || text[at] == '\v'
            || text[at] == '\f'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Capping the magnitude at 2^31 rather than 2^31 - 1 lets "-2147483648" come out exact,
        // while the positive case is clamped below.
        if (value > 0x80000000LL)
            value = 0x80000000LL; // saturate rather than overflow
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::string XmlNode::name() const
{
    return pugi::xml_node(m_node).name();
}

std::string XmlNode::text() const
{
    std::string utf8;
    // Joins every descendant text node in document order, so <a>x<b>y</b></a> gives "xy".
    for (auto const& node : pugi::xml_node(m_node).select_nodes(".//text()"))
        utf8 += node.node().value();
    // As the system's reader gives it: without the blanks that surround the text.
    auto first = utf8.find_first_not_of(" \t\r\n");
    // Text made only of blanks gives an empty string.
    if (first == std::string::npos)
        return {};
    auto last = utf8.find_last_not_of(" \t\r\n");
    return common::from_utf8(std::string_view(utf8).substr(first, last - first + 1));
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const
{
    pugi::xml_node node(m_node);
    // Names compare case-sensitively, and the first matching attribute wins.
    for (auto attribute : node.attributes())
        if (name == attribute.name())
            return common::from_utf8(attribute.value());
    return std::nullopt;
}

std::string XmlNode::attribute_or(std::string_view name, std::string_view fallback) const
{
    auto value = attribute(name);
    return value ? *value : std::string(fallback);
}

int XmlNode::int_attribute(std::string_view name, int fallback) const
{
    auto value = attribute(name);
    // A present but non-numeric attribute parses as 0, not as the fallback.
    return value ? parse_int(*value) : fallback;
}

std::vector<XmlNode> XmlNode::children() const
{
    std::vector<XmlNode> elements;
    // Only element children are kept; text, comments and processing instructions are skipped.
    for (auto child : pugi::xml_node(m_node).children())
        if (child.type() == pugi::node_element)
            elements.push_back(XmlNode(child.internal_object()));
    return elements;
}

// The pugixml document sits behind a unique_ptr, so a moved XmlDocument hands over the same tree
// and its nodes keep pointing into it.
XmlDocument::XmlDocument()
    : m_document(std::make_unique<pugi::xml_document>())
{ }
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

std::expected<XmlDocument, std::string> XmlDocument::parse(std::span<std::uint8_t const> data)
{
    XmlDocument document;
    unsigned options = pugi::parse_default;
    pugi::xml_parse_result result;
    // Wide encodings go straight to pugixml's automatic detection; everything else is handled as
    // bytes.
    if (is_wide_encoding(data)) {
        result = document.m_document->load_buffer(data.data(), data.size(), options, pugi::encoding_auto);
    } else {
        std::string_view bytes(reinterpret_cast<char const*>(data.data()), data.size());
        // A UTF-8 byte-order mark is dropped so the declaration check sees "<?xml" at the start.
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        std::string encoding = declared_encoding(bytes.substr(0, 256));
        // Text is treated as CP949 when it declares a Korean legacy name, or declares nothing and
        // is not valid UTF-8. A declared non-Korean encoding on invalid UTF-8 still takes the
        // UTF-8 path.
        bool legacy = is_korean_legacy_encoding(encoding) || (encoding.empty() && !is_valid_utf8(bytes));
        if (legacy) {
            // load_buffer copies its input, so the local utf8 string may end with this block.
            std::string utf8 = common::to_utf8(bytes, common::CodePage::Cp949);
            result = document.m_document->load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
        } else {
            // Latin-1 declarations are honoured by the parser itself; the rest is UTF-8.
            result = document.m_document->load_buffer(bytes.data(), bytes.size(), options,
                encoding == "iso-8859-1" || encoding == "latin1" ? pugi::encoding_latin1 : pugi::encoding_utf8);
        }
    }
    // A parse error becomes pugixml's description with its byte offset.
    if (!result)
        return std::unexpected(describe(result));
    // Exactly one top-level element is required; counting element children skips declarations,
    // comments and processing instructions.
    int roots = 0;
    for (auto child : document.m_document->children())
        roots += child.type() == pugi::node_element;
    if (roots == 0)
        return std::unexpected("the document has no root element");
    if (roots > 1)
        return std::unexpected("the document has more than one root element");
    return document;
}

std::expected<XmlDocument, std::string> XmlDocument::load(std::filesystem::path const& path)
{
    // The read is limited to max_xml_file_size; a missing file gets its own message, and every
    // other failure gets the second one.
    auto bytes = common::read_whole_file(path, max_xml_file_size);
    if (!bytes)
        return std::unexpected(common::printf_string(bytes.error() == common::ReadFailure::Missing
                ? "cannot read %s: no such file"
                : "cannot read %s: not a readable file of at most 8 MB",
            path.c_str()));
    // The file's bytes are viewed rather than copied and stay alive until parse returns.
    auto document = parse({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    if (!document)
        return std::unexpected(common::printf_string("%s: %s", path.c_str(), document.error().c_str()));
    return document;
}

XmlNode XmlDocument::select_single(std::string_view path) const
{
    try {
        // A malformed expression throws xpath_exception and gives a default XmlNode; a path with
        // no match gives one wrapping pugixml's null node.
        auto found = m_document->select_node(std::string(path).c_str());
        return XmlNode(found.node().internal_object());
    } catch (pugi::xpath_exception const&) {
        return {};
    }
}

std::vector<XmlNode> XmlDocument::select_all(std::string_view path) const
{
    std::vector<XmlNode> nodes;
    try {
        for (auto const& found : m_document->select_nodes(std::string(path).c_str()))
            if (found.node())
                nodes.push_back(XmlNode(found.node().internal_object()));
    } catch (pugi::xpath_exception const&) { }
    return nodes;
}

} // namespace velmora::skin
