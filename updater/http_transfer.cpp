/*
 * Wraps libcurl easy handles for two transfers. fetch_text collects a reply in memory under a size
 * cap. download_file streams a reply into a file under a deadline. Both build a handle with
 * make_handle, attach an error buffer and a sink, and check the sink's flag before curl's result
 * code. download_file syncs the file before judging the outcome and removes it on any failure.
 */
#include "updater/http_transfer.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace velmora::updater {

namespace {

void initialise_curl()
{
    // curl_global_init is not thread-safe, so the once flag runs it exactly once, for whichever
    // transfer comes first.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

CurlHandle make_handle(std::string const& url, FetchLimits const& limits)
{
    initialise_curl();
    CurlHandle handle(curl_easy_init());
    if (!handle)
        return handle;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // An HTTP status of 400 or above becomes a failed transfer, so an error page is never taken as
    // the body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for timeouts, which matters when transfers run off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Velmora updater");
    return handle;
}

std::string describe(std::string const& url, CURLcode code, char const* detail)
{
    std::string text = url + ": ";
    // libcurl fills the buffer on failure; when it stays empty, the generic text for the code is
    // used.
    text += detail[0] ? detail : curl_easy_strerror(code);
    return text;
}

struct TextSink {
    std::string body;
    std::size_t maximum;
    bool overflowed { false };
};

std::size_t append_text(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& sink = *static_cast<TextSink*>(user);
    std::size_t const bytes = size * count;
    // With a 16 MiB maximum, a chunk that would bring the body to one byte over is refused.
    // Returning 0 makes libcurl stop with a write error, and the flag lets fetch_text report the
    // size instead.
    if (sink.body.size() + bytes > sink.maximum) {
        sink.overflowed = true;
        return 0; // aborts the transfer
    }
    sink.body.append(data, bytes);
    return bytes;
}

struct FileSink {
    std::FILE* file;
    ProgressSink const* progress;
    std::chrono::steady_clock::time_point deadline;
    bool expired { false };
};

std::size_t write_file(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& sink = *static_cast<FileSink*>(user);
    // fwrite returns whole items written, so multiplying by size gives bytes. A short write
    // returns less than size * count and aborts the transfer.
    return std::fwrite(data, size, count, sink.file) * size;
}

int report_progress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto& sink = *static_cast<FileSink*>(user);
    // A nonzero return aborts the transfer. expired lets download_file name the deadline rather
    // than curl's abort code.
    if (std::chrono::steady_clock::now() >= sink.deadline) {
        sink.expired = true;
        return 1; // aborts the transfer
    }
    if (*sink.progress)
        (*sink.progress)(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(total));
    return 0;
}

} // namespace

std::expected<std::string, std::string> fetch_text(std::string const& url, FetchLimits const& limits)
{
    auto handle = make_handle(url, limits);
    if (!handle)
        return std::unexpected(url + ": the transfer cannot be set up");
    TextSink sink { .body = {}, .maximum = limits.maximum_size };
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, append_text);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    auto const code = curl_easy_perform(handle.get());
    if (sink.overflowed)
        return std::unexpected(url + ": the reply is larger than " + std::to_string(limits.maximum_size) + " bytes");
    if (code != CURLE_OK)
        return std::unexpected(describe(url, code, detail));
    return std::move(sink.body);
}

std::expected<void, std::string> download_file(std::string const& url, std::filesystem::path const& file,
    ProgressSink const& progress, std::chrono::steady_clock::time_point deadline)
{
    auto const remaining
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    FetchLimits limits;
    // A deadline already passed gives a negative remainder. It is clamped to 1 ms so the handle
    // still gets a positive timeout.
    limits.total_timeout = std::max(remaining, std::chrono::milliseconds(1));
    auto handle = make_handle(url, limits);
    if (!handle)
        return std::unexpected(url + ": the transfer cannot be set up");

    std::FILE* output = std::fopen(file.c_str(), "wb");
    if (!output)
        return std::unexpected(file.string() + ": cannot be created");
    FileSink sink { .file = output, .progress = &progress, .deadline = deadline };
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, write_file);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, report_progress);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &sink);
    auto const code = curl_easy_perform(handle.get());
    // On disk before it replaces an installed file whose backup is then removed.
    bool const synced = std::fflush(output) == 0 && ::fsync(fileno(output)) == 0;
    bool const closed = std::fclose(output) == 0 && synced;

    std::string error;
    // The first cause wins: the deadline, then the transfer's own error, then a failed flush or
    // close.
    if (sink.expired)
        error = url + ": the download took longer than its time limit";
    else if (code != CURLE_OK)
        error = describe(url, code, detail);
    else if (!closed)
        error = file.string() + ": cannot be written";
    if (error.empty())
        return {};
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return std::unexpected(error);
}

} // namespace velmora::updater
