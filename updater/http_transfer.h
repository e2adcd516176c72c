#pragma once
// HTTP transfers of the updater over libcurl: the manifest as text, update files straight to
// disk. Only http and https URLs are followed (redirects included), so a manifest cannot make
// the updater read local files or other protocols.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora::updater {

struct FetchLimits {
    std::chrono::milliseconds connect_timeout { std::chrono::seconds(10) };
    std::chrono::milliseconds total_timeout { std::chrono::seconds(60) };
    std::size_t maximum_size { 16 * 1024 * 1024 }; // a manifest is a few kilobytes
};

// The body of a successful (2xx) reply; the error names the URL and the reason.
std::expected<std::string, std::string> fetch_text(std::string const& url, FetchLimits const& = {});

// Called on the transferring thread with the bytes received so far and the expected total
// (0 when the server does not say).
using ProgressSink = std::function<void(std::uint64_t received, std::uint64_t total)>;

// Downloads url into file (created or truncated). The transfer is aborted once deadline
// passes. On failure the partial file is removed and the error says why.
std::expected<void, std::string> download_file(std::string const& url, std::filesystem::path const& file,
    ProgressSink const& progress, std::chrono::steady_clock::time_point deadline);

} // namespace velmora::updater
