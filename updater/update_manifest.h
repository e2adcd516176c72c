#pragma once
// The update manifest the updater reads: <LastVersion> (the published version and the texts of
// the progress window), <SelfUpdater> (the updater library itself) and <UpdateFiles> (one
// <FileName> per file). Queries name elements case-sensitively; the children of <LastVersion>
// and <FileName> match in any case.

#include "updater/http_transfer.h"
#include "updater/manifest_document.h"
#include "updater/update_list.h"

#include <optional>
#include <string>

namespace velmora::updater {

class UpdateManifest {
public:
    // Fetches and parses the manifest; throws CUpdateException(ManifestNotLoaded) when it
    // cannot be fetched or is not XML.
    void load(std::string const& url, FetchLimits const& = {});
    // The same from text already at hand.
    void load_text(std::string_view xml);
    bool is_loaded() const { return m_document.has_value(); }
    void release() { m_document.reset(); }

    // The <FileName> of the first <SelfUpdater>; nullopt when either is missing or empty.
    std::optional<UpdateFileEntry> self_updater() const;

    // Reads VERSION, REFERENCE, INFORMATION and COPYRIGHT of the first <LastVersion>; throws
    // CUpdateException(ServerVersionUnreadable) without one.
    void read_last_version();

    // Fills the list with the <FileName> entries of <UpdateFiles> that serve the language
    // ("All" or exactly language_name); entries lacking a language, URL or target are skipped
    // with a trace. False when there is no <UpdateFiles>.
    bool build_update_list(std::string const& language_name);

    UpdateList& update_list() { return m_list; }
    UpdateList const& update_list() const { return m_list; }
    std::string const& information() const { return m_information; }
    std::string const& reference() const { return m_reference; }
    std::string const& copyright() const { return m_copyright; }

private:
    std::optional<ManifestDocument> m_document;
    std::string m_information;
    std::string m_reference;
    std::string m_copyright;
    UpdateList m_list;
};

// Reads the children of a <FileName> element into an entry (later duplicates win). Under
// <SelfUpdater> the EXCEPTION child is not read; unknown children are traced and ignored.
enum class FileNameScope {
    UpdateFiles,
    SelfUpdater,
};
UpdateFileEntry read_file_entry(pugi::xml_node file_name, FileNameScope);

} // namespace velmora::updater
