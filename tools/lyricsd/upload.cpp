/*
 * Checks an upload and passes it on to the catalogue. read_upload checks in a fixed order (type,
 * size, artist and title, length, signature, lyric) and returns the first refusal. For the lyric
 * it drops a leading byte order mark and leaves the parsing to parse_lyric_text. take_upload adds
 * the checked song directly under a trusted policy and otherwise offers it for review, then turns
 * each outcome into a status and a one-line reply. uploader_address picks the address a
 * contribution counts against.
 */
#include "tools/lyricsd/upload.h"

#include "common/codepage.h"
#include "player/service/replies.h"
#include "tools/lyricsd/lyric_files.h"
#include "tools/lyricsd/text_checks.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstdio>

namespace velmora::lyricsd {
namespace {

constexpr int longest_song_seconds = 24 * 60 * 60;
constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

UploadReply refusal(int status, std::string reason)
{
    return { status, "refused: " + reason + "\n" };
}

// The catalogue's own error goes only to standard error; the uploader gets a generic 503.
UploadReply store_failed(std::string const& error)
{
    std::fprintf(stderr, "lyricsd: the catalogue failed: %s\n", error.c_str());
    return refusal(503, "the catalogue cannot take it now");
}

// "text/plain", with no charset or UTF-8's, in any case and spacing.
bool is_plain_utf8_type(std::string_view type)
{
    // Only the text after the first ';' is read, as one parameter. "text/plain; charset=utf-8;
    // x=y" yields the charset "utf-8; x=y" and is refused.
    auto const semicolon = type.find(';');
    std::string_view const media = common::trim(type.substr(0, semicolon));
    if (!common::equals_ignoring_case(media, "text/plain"))
        return false;
    if (semicolon == std::string_view::npos)
        return true;
    std::string_view parameter = common::trim(type.substr(semicolon + 1));
    // "text/plain;" with nothing after the semicolon is accepted.
    if (parameter.empty())
        return true;
    auto const equals = parameter.find('=');
    if (equals == std::string_view::npos
        || !common::equals_ignoring_case(common::trim(parameter.substr(0, equals)), "charset"))
        return false;
    std::string_view charset = common::trim(parameter.substr(equals + 1));
    // A quoted value such as charset="UTF-8" is compared without its quotes.
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
        charset = charset.substr(1, charset.size() - 2);
    return common::equals_ignoring_case(charset, "utf-8") || common::equals_ignoring_case(charset, "utf8");
}

// An artist or a title: one line of UTF-8 text, neither empty nor longer than a reply's field.
std::optional<std::string> name_problem(std::optional<std::string> const& name, char const* what)
{
    if (!name)
        return std::string("no ") + what;
    // Unlike a lyric, a name may not hold tab, CR or LF, since any byte below 0x20 is refused.
    if (!is_storable_text(*name)
        || std::ranges::any_of(*name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return std::string("the ") + what + " is not one line of UTF-8 text";
    // A name of only whitespace counts as empty.
    if (common::trim(*name, common::CodePage::Utf8).empty())
        return std::string("the ") + what + " is empty";
    // The limit is in bytes, so a name of fewer characters may still exceed it in multibyte UTF-8.
    if (name->size() > service::field_limit)
        return std::string("the ") + what + " is longer than " + std::to_string(service::field_limit) + " bytes";
    return std::nullopt;
}

bool is_hexadecimal_signature(std::string_view text)
{
    return text.size() == 32 && std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

// Only a to f need changing, because the input has already passed is_hexadecimal_signature;
// "ab01..." becomes "AB01...".
std::string uppercase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool is_address(std::string const& text)
{
    // Big enough for an IPv6 address; only whether inet_pton parses the text matters, and the
    // bytes are discarded.
    unsigned char bytes[16];
    return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

} // namespace

std::expected<NewSong, UploadReply> read_upload(UploadRequest const& upload)
{
    if (!is_plain_utf8_type(upload.content_type))
        return std::unexpected(refusal(415, "the lyric must be sent as text/plain; charset=utf-8"));
    // A body of exactly max_upload_bytes passes; one byte more gets 413.
    if (upload.body.size() > max_upload_bytes)
        return std::unexpected(refusal(413, "the lyric is larger than " + std::to_string(max_upload_bytes) + " bytes"));
    for (auto const& [name, what] : { std::pair { &upload.artist, "artist" }, std::pair { &upload.title, "title" } })
        if (auto const problem = name_problem(*name, what))
            return std::unexpected(refusal(400, *problem));

    int length = 0;
    std::string const length_text = upload.length.value_or("");
    // from_chars takes no sign, spaces or suffix: "90s" stops early and is refused, "+90" fails, a
    // number too large fails with out_of_range, and a missing length becomes "" and is refused.
    auto const [end, error] = std::from_chars(length_text.data(), length_text.data() + length_text.size(), length);
    if (length_text.empty() || error != std::errc() || end != length_text.data() + length_text.size() || length < 1
        || length > longest_song_seconds)
        return std::unexpected(refusal(400, "the length is not a number of seconds from 1 to 86400"));

    std::optional<std::string> signature;
    // An empty signature is treated as no signature.
    if (upload.signature && !upload.signature->empty()) {
        if (!is_hexadecimal_signature(*upload.signature))
            return std::unexpected(refusal(400, "the signature is not 32 hexadecimal digits"));
        signature = uppercase(*upload.signature);
    }

    std::string_view lyric = upload.body;
    // Only one mark is dropped; a body that is only the mark then counts as no lyric.
    if (lyric.starts_with(utf8_mark))
        lyric.remove_prefix(utf8_mark.size());
    if (lyric.empty())
        return std::unexpected(refusal(400, "no lyric"));
    // Unlike a name, the lyric may hold tab, CR and LF, since it spans lines.
    if (!is_plain_text(lyric))
        return std::unexpected(refusal(400, "the lyric is not UTF-8 text"));
    auto parsed = parse_lyric_text(lyric);
    if (!parsed)
        return std::unexpected(refusal(400, "the lyric is no lyric text: " + parsed.error()));

    return NewSong { *upload.artist, *upload.title, length, parsed->form, std::move(signature), std::move(parsed->text),
        {} };
}

UploadReply take_upload(Catalogue& catalogue, UploadRequest const& upload, std::string const& uploader,
    std::int64_t now, UploadPolicy const& policy)
{
    auto song = read_upload(upload);
    if (!song)
        return song.error();
    if (policy.trusted) {
        // Only the trusted path sets a source, derived from the song's contribution key; an
        // offered song goes without one.
        song->source = contribution_source(contribution_song_key(*song));
        auto const added = catalogue.add_song(*song);
        if (!added)
            return store_failed(added.error());
        return { 201, "accepted " + std::to_string(*added) + "\n" };
    }
    // The offer carries the song, the uploader's address and the time; policy.limits caps
    // contributions for each uploader and for the whole queue.
    auto const offered = catalogue.offer({ std::move(*song), uploader, now }, policy.limits);
    if (!offered)
        return store_failed(offered.error());
    switch (offered->outcome) {
    case OfferOutcome::Pending:
        return { 202, "pending " + std::to_string(offered->id) + "\n" };
    case OfferOutcome::AlreadyPending:
        return refusal(409, "a contribution of yours for this song is waiting already");
    case OfferOutcome::UploaderFull:
        return refusal(
            429, "your " + std::to_string(policy.limits.per_uploader) + " contributions must be looked at first");
    // QueueFull breaks out to the 503 after the switch, which also answers any outcome the cases
    // do not name.
    case OfferOutcome::QueueFull:
        break;
    }
    return refusal(503, "too many contributions are waiting; try again later");
}

std::string uploader_address(
    std::string const& peer, std::string_view forwarded_for, std::span<std::string const> trusted_proxies)
{
    // A forwarded header is honoured only when the direct peer is in the list; from anyone else it
    // is ignored.
    if (forwarded_for.empty() || std::ranges::find(trusted_proxies, peer) == trusted_proxies.end())
        return peer;
    auto const comma = forwarded_for.rfind(',');
    std::string const last(
        common::trim(comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1)));
    // An entry that is not an IPv4 or IPv6 address, such as "unknown", falls back to the peer.
    return is_address(last) ? last : peer;
}

} // namespace velmora::lyricsd
