/*
 * Runs one blocking GET with libcurl, feeding header and body callbacks into a TransferState that
 * lives on perform_get's stack, while the progress callback polls the optional cancel flag.
 * Afterwards a failed read is emptied, and a body whose final headers name charset=utf-8 is
 * converted to the active code page.
 */
#include "http/transfer.h"

#include "common/codepage.h"

#include <cstdlib>
#include <curl/curl.h>
#include <memory>

namespace velmora::http {
namespace {

constexpr long default_connect_timeout_ms = 10'000;
constexpr long default_total_timeout_ms = 30'000;

long timeout_from_environment(char const* name, long fallback)
{
    char const* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return fallback;
    char* end = nullptr;
    long const milliseconds = std::strtol(value, &end, 10);
    // Only a whole positive decimal is taken: "15000" gives 15000, while "15s", "0" and "-5" fall
    // back to the default.
    return *end == '\0' && milliseconds > 0 ? milliseconds : fallback;
}

struct TransferState {
    Transfer transfer;
    std::string headers;
    BodyHandling handling;
    std::atomic<bool> const* cancel;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    std::size_t const bytes = size * count;
    // Only the headers of the final reply count: a new status line starts them again.
    if (bytes > 5 && std::string_view(data, 5) == "HTTP/")
        state.headers.clear();
    state.headers.append(data, bytes);
    // Starting the buffer when headers arrive gives an answered but bodiless reply a capacity of
    // 10 instead of 0, which tells "empty body" apart from "no reply".
    if (!state.transfer.body.is_started())
        state.transfer.body.start();
    state.transfer.answered = true;
    return bytes;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& state = *static_cast<TransferState*>(user);
    std::size_t const bytes = size * count;
    // Returning fewer bytes than offered makes libcurl abort the transfer with a write error.
    if (state.handling == BodyHandling::Discard)
        return 0; // ends the transfer: the reply is not read
    state.transfer.body.append({ data, bytes });
    // The check follows the append. At 655,360 bytes (10 × 2^16) the buffer has just doubled to
    // 1,310,720, beyond largest_readable_capacity, so the cut body always reads as absent.
    if (state.transfer.body.bytes().size() >= absent_body_size) {
        state.transfer.too_large = true;
        return 0;
    }
    return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto const& state = *static_cast<TransferState*>(user);
    // A nonzero return makes libcurl abort. libcurl also calls this during idle waits, so a
    // stalled transfer still sees the flag.
    return state.cancel != nullptr && state.cancel->load() ? 1 : 0;
}

bool names_utf8(std::string_view headers)
{
    // Matches in any case, anywhere in the final reply's headers.
    return common::to_lower(headers).find("charset=utf-8") != std::string::npos;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

} // namespace

Transfer perform_get(std::string const& url, BodyHandling handling, std::atomic<bool> const* cancel)
{
    TransferState state { {}, {}, handling, cancel };
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    // Without a handle the body is never started, so the caller sees capacity 0, no reply.
    if (!curl)
        return std::move(state.transfer);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    // Only http and https URLs are fetched; any other scheme fails.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Velmora Http");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // libcurl then uses no signals for its time-outs, which it needs when it runs on worker
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
        timeout_from_environment("VELMORA_HTTP_CONNECT_TIMEOUT_MS", default_connect_timeout_ms));
    curl_easy_setopt(
        handle, CURLOPT_TIMEOUT_MS, timeout_from_environment("VELMORA_HTTP_TIMEOUT_MS", default_total_timeout_ms));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    // The progress callback, and with it cancellation, is only called when progress is enabled.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);

    CURLcode const result = curl_easy_perform(handle);
    Transfer& transfer = state.transfer;
    // A read that failed part-way keeps capacity 10 if the server had answered, else 0. A
    // too_large cut is excluded because its failure comes from on_body itself and its large
    // capacity must survive. With Discard, the expected write error falls through.
    if (result != CURLE_OK && !transfer.too_large && handling == BodyHandling::Read) {
        if (transfer.body.is_started())
            transfer.body.start();
        return std::move(transfer);
    }
    if (!transfer.too_large && transfer.body.is_started() && names_utf8(state.headers)) {
        std::string const converted = common::from_utf8(transfer.body.bytes());
        // Restarting and appending sizes the capacity by the converted length, not the original
        // one.
        transfer.body.start();
        transfer.body.append(converted);
    }
    return std::move(transfer);
}

} // namespace velmora::http
