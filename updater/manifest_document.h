#pragma once
// The update manifest as an XML document with XPath queries ("//LastVersion",
// "//Description[@Type='Information']"). Element names in queries are case-sensitive.

#include <expected>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace velmora::updater {

class ManifestDocument {
public:
    // Parses the XML text (any encoding the document declares by its byte-order mark or
    // UTF-8). The error says where the document is malformed.
    static std::expected<ManifestDocument, std::string> parse(std::string_view xml);

    ManifestDocument(ManifestDocument&&) = default;
    ManifestDocument& operator=(ManifestDocument&&) = default;

    // The first element the query selects, or a null node.
    pugi::xml_node first(char const* query) const;
    pugi::xpath_node_set all(char const* query) const;

private:
    ManifestDocument() = default;
    pugi::xml_document m_document;
};

// The text content of an element: the text of the element and all its descendants, joined,
// without the white space at both ends, in the active code page, cut to at most limit bytes
// on a character boundary.
std::string element_text(pugi::xml_node, std::size_t limit = std::string::npos);

// The element's name in the active code page.
std::string element_name(pugi::xml_node);

} // namespace velmora::updater
