// What a song notice shows for the two texts the player hands over.

#include "modules/hBanner/desktop_notifier.h"

#include <gtest/gtest.h>

namespace velmora::banner {
namespace {

TEST(NoticeText, TheTitleIsTheSummaryAndTheArtistTheBody)
{
    struct Case {
        char const* first;
        char const* second;
        bool markup;
        NoticeText expected;
    };
    for (auto const& c : {
             Case { "Tester", "Sung Song", true, { "Sung Song", "Tester" } },
             Case { "A & <B>", "Title", true, { "Title", "A &amp; &lt;B&gt;" } }, // the body may be read as markup
             Case { "A & <B>", "Title", false, { "Title", "A & <B>" } },
             Case { "Radio One - no separator", "", true, { "Radio One - no separator", "" } },
             Case { "", "", true, { "", "" } },
         }) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(notice_text(QString::fromUtf8(c.first), QString::fromUtf8(c.second), c.markup), c.expected);
    }
}

} // namespace
} // namespace velmora::banner
