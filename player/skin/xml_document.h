#pragma once
// The XML reader of skin descriptions and window-section files. It offers what the skin code
// asks of an XML document and nothing more: load a file, select the first node or all nodes
// of a "//Name" path, walk an element's child elements, read an element's text and an
// attribute. Files may be UTF-8 or UTF-16 (with or without a byte-order mark) or declare a
// legacy Korean encoding (EUC-KR, CP949, ks_c_5601-1987), which is converted before parsing;
// a file without a declaration that is not valid UTF-8 is read as CP949 too. Every text and
// attribute is handed on in the active code page. Numbers are read like atoi: leading blanks,
// an optional sign, the leading digits, 0 when there are none.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
class xml_node_struct;
} // namespace pugi

namespace velmora::skin {

// atoi semantics on a text (the skin files' numbers).
int parse_int(std::string_view);

class XmlNode {
public:
    XmlNode() = default;

    bool is_null() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }

    std::string name() const;
    // The text of the element (its character data and that of its descendants).
    std::string text() const;
    std::optional<std::string> attribute(std::string_view name) const;
    std::string attribute_or(std::string_view name, std::string_view fallback) const;
    int int_attribute(std::string_view name, int fallback) const;
    // Element children in document order; comments, processing instructions and text are skipped.
    std::vector<XmlNode> children() const;

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node)
        : m_node(node)
    { }
    pugi::xml_node_struct* m_node { nullptr };
};

class XmlDocument {
public:
    // The error says what went wrong and where ("dudive.xml: unclosed element at offset 210").
    static std::expected<XmlDocument, std::string> load(std::filesystem::path const&);
    static std::expected<XmlDocument, std::string> parse(std::span<std::uint8_t const>);

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // The first node, in document order, matched by a "//Name" path; null when none or when the
    // path is not a valid query.
    XmlNode select_single(std::string_view path) const;
    std::vector<XmlNode> select_all(std::string_view path) const;

private:
    XmlDocument();
    std::unique_ptr<pugi::xml_document> m_document;
};

// Largest file a skin's XML may be; larger ones are refused before reading.
inline constexpr std::uintmax_t max_xml_file_size = 8 * 1024 * 1024;

} // namespace velmora::skin
