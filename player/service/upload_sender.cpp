/*
 * Posts one lyrics offer with libcurl and returns the HTTP status with the answer body.
 * send_lyrics_offer builds the URL through lyrics_upload_url, sends offer.lyric as the body, and
 * lets collect gather the answer in a string of at most 64 KiB.
 */
#include "player/service/upload_sender.h"

#include <curl/curl.h>
#include <memory>

namespace velmora::service {
namespace {

constexpr long connect_timeout_ms = 10'000;
constexpr long total_timeout_ms = 30'000;
constexpr std::size_t largest_answer = 64 * 1024;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Returning fewer bytes than it was given makes libcurl end the transfer with a write error, so an
// answer over 64 KiB becomes an error result, not a cut-off answer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target)
{
    auto& answer = *static_cast<std::string*>(target);
    std::size_t const bytes = size * count;
    if (answer.size() + bytes > largest_answer)
        return 0; // ends the transfer: no answer of ours is that long
    answer.append(data, bytes);
    return bytes;
}

} // namespace

std::expected<UploadAnswer, std::string> send_lyrics_offer(std::string_view host, LyricsOffer const& offer)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return std::unexpected("the HTTP library could not start");
    std::string const url = lyrics_upload_url(host, offer);
    // The header list is held until the function returns, because libcurl reads it during
    // curl_easy_perform.
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(nullptr, ("Content-Type: " + std::string(lyrics_upload_type)).c_str()));
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so offer.lyric must stay unchanged until
    // curl_easy_perform returns. The explicit size lets the lyric hold NUL bytes.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, offer.lyric.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(offer.lyric.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Velmora Http");
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, total_timeout_ms);
    // Keeps libcurl from using signals for its time-outs, so the call can run on any thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    if (CURLcode const result = curl_easy_perform(curl.get()); result != CURLE_OK)
        return std::unexpected(std::string("no answer from ") + std::string(host) + ": " + curl_easy_strerror(result));
    // An HTTP error status still counts as an answer; only a failed transfer gives the error
    // string. The status stays 0 if no response code was received.
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // Trailing CR and LF are dropped, so the answer can be compared as a bare word.
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();
    return UploadAnswer { static_cast<int>(status), std::move(body) };
}

} // namespace velmora::service
