/*
 * Checks the URL that offers a user's lyrics for upload and how the server's answer is read.
 * Spaces in names become %20 and reserved bytes are escaped in uppercase hex. The signature pair
 * appears only when a signature is present. The HTTP status alone decides the outcome, and the
 * number after the word gives the id.
 */
#include "player/service/lyrics_upload.h"

#include <gtest/gtest.h>

namespace velmora::service {
namespace {

TEST(LyricsUpload, NamesKeepTheirSpacesAndEveryOtherByteIsEscaped)
{
    LyricsOffer offer { "Alpha Band", "Tom & Jerry's #1 \xED\x95\x9C", 239, std::nullopt, "[00:01:00]x" };
    // Unlike the service queries, letters are kept as they are, and the length goes out as plain
    // seconds (239), not as minute-second text.
    EXPECT_EQ(lyrics_upload_url("http://127.0.0.1:8765", offer),
        "http://127.0.0.1:8765/lyrics/upload?artist=Alpha%20Band&title=Tom%20%26%20Jerry%27s%20%231%20%ED%95%9C"
        "&length=239");
    offer.signature = "0123456789ABCDEF0123456789ABCDEF";
    // The characters ~ . _ - stay unescaped, while + = / are escaped as %2B, %3D and %2F.
    offer.artist = "a+b=c/d~e.f_g-h";
    EXPECT_EQ(
        lyrics_upload_url("http://h", offer).substr(0, 53), "http://h/lyrics/upload?artist=a%2Bb%3Dc%2Fd~e.f_g-h&t");
    EXPECT_TRUE(lyrics_upload_url("http://h", offer).ends_with("&signature=0123456789ABCDEF0123456789ABCDEF"));
}

TEST(LyricsUpload, TheStatusSaysWhatBecameOfTheOffer)
{
    struct Case {
        UploadAnswer answer;
        UploadOutcome outcome;
        std::int64_t id;
    };
    // Only 201 counts as accepted and only 202 as pending; any other status is refused, even 200
    // with "accepted 3". The id is 0 when no number follows the word and whenever the offer is
    // refused.
    Case const cases[] = {
        { { 201, "accepted 42" }, UploadOutcome::Accepted, 42 },
        { { 202, "pending 7" }, UploadOutcome::Pending, 7 },
        { { 202, "pending" }, UploadOutcome::Pending, 0 },
        { { 409, "refused: a contribution of yours for this song is waiting already" }, UploadOutcome::Refused, 0 },
        { { 413, "Payload Too Large" }, UploadOutcome::Refused, 0 },
        { { 200, "accepted 3" }, UploadOutcome::Refused, 0 },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.answer.outcome(), c.outcome) << c.answer.status;
        EXPECT_EQ(c.answer.id(), c.id) << c.answer.text;
    }
}

} // namespace
} // namespace velmora::service
