/*
 * Reads the update manifest. load and load_text parse it into a document; read_last_version takes
 * the published version and the window texts; self_updater reads the updater library's entry;
 * build_update_list collects the file entries for one language. The children of every <FileName>
 * go through read_file_entry, which matches their names in any case. Errors that stop the update
 * are thrown as CUpdateException, while skipped or unknown items are only traced.
 */
#include "updater/update_manifest.h"

#include "common/codepage.h"
#include "common/trace.h"
#include "updater/update_exception.h"

namespace velmora::updater {

namespace {

void trace_unknown_child(std::string const& name)
{
    common::trace("///////////////////////////");
    common::trace("지정되지 않는 Node가 있음..");
    common::trace("%s", name.c_str());
    common::trace("///////////////////////////");
}

char const* text_or_empty(std::optional<std::string> const& text)
{
    return text ? text->c_str() : "";
}

} // namespace

UpdateFileEntry read_file_entry(pugi::xml_node file_name, FileNameScope scope)
{
    UpdateFileEntry entry;
    for (auto child : file_name.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string name = element_name(child);
        // The name is cut to file_entry_text_limit and then uppercased before it is compared, so
        // "FileUrl" and "FILEURL" fill the same field.
        name.resize(common::cut_length(name, file_entry_text_limit));
        auto const key = common::to_upper(name);
        std::optional<std::string>* field = nullptr;
        if (key == "FILEPOLICY")
            field = &entry.policy;
        else if (key == "POLICYVALUE")
            field = &entry.policy_value;
        else if (key == "FILEURL")
            field = &entry.url;
        else if (key == "FILETARGET")
            field = &entry.target;
        else if (key == "FILELANGUAGE")
            field = &entry.language;
        else if (key == "NOFILE")
            field = &entry.no_file;
        else if (key == "EXCEPTION" && scope == FileNameScope::UpdateFiles)
            field = &entry.exception;
        // A repeated child overwrites the earlier value, so the last one in the document wins.
        if (field)
            *field = element_text(child, file_entry_text_limit);
        else if (key != "EXCEPTION")
            trace_unknown_child(name);
    }
    return entry;
}

void UpdateManifest::load(std::string const& url, FetchLimits const& limits)
{
    // The old document is dropped first, so a failed load leaves is_loaded() false rather than
    // keeping the previous manifest.
    m_document.reset();
    auto text = fetch_text(url, limits);
    if (!text) {
        common::trace("%s", text.error().c_str());
        throw CUpdateException(ManifestNotLoaded);
    }
    load_text(*text);
    common::trace("업데이트 서버주소에 접속 성공!!");
}

void UpdateManifest::load_text(std::string_view xml)
{
    auto document = ManifestDocument::parse(xml);
    if (!document) {
        common::trace("%s", document.error().c_str());
        throw CUpdateException(ManifestNotLoaded);
    }
    m_document = std::move(*document);
}

std::optional<UpdateFileEntry> UpdateManifest::self_updater() const
{
    if (!m_document)
        return std::nullopt;
    auto const self_updater = m_document->first("//SelfUpdater");
    // A <SelfUpdater> or <FileName> with no child node at all counts as missing.
    if (!self_updater || !self_updater.first_child())
        return std::nullopt;
    auto const file_name = self_updater.child("FileName");
    if (!file_name || !file_name.first_child())
        return std::nullopt;
    return read_file_entry(file_name, FileNameScope::SelfUpdater);
}

void UpdateManifest::read_last_version()
{
    // Without a loaded document this throws exactly as if <LastVersion> were absent.
    auto const last_version = m_document ? m_document->first("//LastVersion") : pugi::xml_node();
    if (!last_version)
        throw CUpdateException(ServerVersionUnreadable);
    for (auto child : last_version.children()) {
        if (child.type() != pugi::node_element)
            continue;
        auto const key = common::to_upper(element_name(child));
        std::string const text = element_text(child, last_version_text_limit);
        if (key == "VERSION") {
            common::trace("## 서버의 버젼 = %s", text.c_str());
            // The trace above shows the full text, but only a prefix cut by cut_length to
            // server_version_limit is kept; "1,0,0,6" fits whole.
            m_list.server_version = text.substr(0, common::cut_length(text, server_version_limit));
        } else if (key == "REFERENCE") {
            m_reference = text;
        } else if (key == "INFORMATION") {
            m_information = text;
        } else if (key == "COPYRIGHT") {
            m_copyright = text;
        }
    }
}

bool UpdateManifest::build_update_list(std::string const& language_name)
{
    common::trace("Updater Url을 저장합니다...");
    auto const update_files = m_document ? m_document->first("//UpdateFiles") : pugi::xml_node();
    if (!update_files)
        return false;
    // children("FileName") matches case-sensitively, so a <filename> element is not read.
    for (auto file_name : update_files.children("FileName")) {
        auto entry = read_file_entry(file_name, FileNameScope::UpdateFiles);
        // The entry is read in full before this check, so its unknown children are traced even
        // when the entry is then dropped.
        if (!entry.language || !entry.url || !entry.target) {
            common::trace(
                "FILELANGUAGE, FILEURL 또는 FILETARGET 이 없는 항목은 제외됨..(%s)", text_or_empty(entry.url));
            continue;
        }
        // Exact, case-sensitive comparison: a language of "all", or "english" when the name is
        // "English", excludes the entry.
        if (*entry.language != "All" && *entry.language != language_name) {
            common::trace("언어정보에서 제외됨..(%s)", entry.url->c_str());
            continue;
        }
        common::trace("%s", entry.url->c_str());
        m_list.entries.push_back(std::move(entry));
    }
    // True even when every entry was skipped, in which case the list gets nothing added.
    return true;
}

} // namespace velmora::updater
