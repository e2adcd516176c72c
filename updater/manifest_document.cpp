#include "updater/manifest_document.h"

#include "common/codepage.h"

namespace velmora::updater {

namespace {

// The encoding the document's XML declaration names ("euc-kr" of <?xml version="1.0"
// encoding="euc-kr"?>), or nothing.
std::string_view declared_encoding(std::string_view xml)
{
    if (!xml.starts_with("<?xml"))
        return {};
    std::string_view declaration = xml.substr(0, xml.find("?>"));
    auto const at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    declaration.remove_prefix(at + std::string_view("encoding").size());
    declaration = common::trim(declaration, common::CodePage::Utf8);
    if (!declaration.starts_with('='))
        return {};
    declaration = common::trim(declaration.substr(1), common::CodePage::Utf8);
    if (declaration.empty() || (declaration.front() != '"' && declaration.front() != '\''))
        return {};
    auto const end = declaration.find(declaration.front(), 1);
    return end == std::string_view::npos ? std::string_view() : declaration.substr(1, end - 1);
}

} // namespace

std::expected<ManifestDocument, std::string> ManifestDocument::parse(std::string_view xml)
{
    ManifestDocument document;
    // The XML reader knows the Unicode encodings and Latin-1 only; a manifest in the Korean code
    // page, as Korean servers write them, is read through UTF-8.
    std::string converted;
    auto encoding = pugi::encoding_auto;
    if (common::names_korean_code_page(declared_encoding(xml))) {
        converted = common::to_utf8(xml, common::CodePage::Cp949);
        xml = converted;
        encoding = pugi::encoding_utf8;
    }
    auto const result = document.m_document.load_buffer(xml.data(), xml.size(), pugi::parse_default, encoding);
    if (!result)
        return std::unexpected("the manifest is not well-formed XML at byte " + std::to_string(result.offset) + ": "
            + result.description());
    return document;
}

pugi::xml_node ManifestDocument::first(char const* query) const
{
    return m_document.select_node(query).node();
}

pugi::xpath_node_set ManifestDocument::all(char const* query) const
{
    return m_document.select_nodes(query);
}

namespace {

// Walks the descendants in document order without recursion, so a deeply nested document
// cannot exhaust the stack.
void append_text(pugi::xml_node root, std::string& text)
{
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            break;
        node = node.next_sibling();
    }
}

} // namespace

std::string element_text(pugi::xml_node node, std::size_t limit)
{
    std::string utf8;
    append_text(node, utf8);
    std::string text = common::from_utf8(common::trim(utf8, common::CodePage::Utf8));
    if (limit != std::string::npos)
        text.resize(common::cut_length(text, limit));
    return text;
}

std::string element_name(pugi::xml_node node)
{
    return common::from_utf8(node.name());
}

} // namespace velmora::updater
