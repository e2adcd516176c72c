/*
 * Fetches and parses the manifest and returns the trimmed text of its first <LastVersion>, folding
 * every failure along the way into nullopt without saying which one.
 */
#include "updater/server_version.h"

#include "updater/manifest_document.h"

namespace velmora::updater {

std::optional<std::string> server_version_text(std::string const& url, FetchLimits const& limits)
{
    auto const text = fetch_text(url, limits);
    if (!text)
        return std::nullopt;
    auto const document = ManifestDocument::parse(*text);
    if (!document)
        return std::nullopt;
    auto const versions = document->all("//LastVersion");
    if (versions.empty())
        return std::nullopt;
    return element_text(versions.first().node());
}

} // namespace velmora::updater
