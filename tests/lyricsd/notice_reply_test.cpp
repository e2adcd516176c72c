// The event notice reply: a page given as a path is a page of the service the query reached.

#include "tools/lyricsd/notice_reply.h"

#include <gtest/gtest.h>

namespace velmora::lyricsd {
namespace {

TEST(NoticeReply, APathIsAPageOfTheServiceAskedAndAnAddressStaysAsGiven)
{
    struct Case {
        char const* identifier;
        char const* page;
        char const* host;
        char const* reply;
    };
    for (auto const& c : {
             Case { "E7", "/notice.html", "127.0.0.1:40123", "E7$@#http://127.0.0.1:40123/notice.html" },
             Case { "E7", "http://portal/notice.html", "127.0.0.1:40123", "E7$@#http://portal/notice.html" },
             Case { "E7", "file:///etc/passwd", "127.0.0.1:1", "E7$@#file:///etc/passwd" }, // served as asked
             Case { "E7", "/notice.html", "", "E7$@#/notice.html" },
             Case { "", "/notice.html", "h:1", "" },
             Case { "E7", "", "h:1", "" },
         }) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(notice_reply(c.identifier, c.page, c.host), c.reply);
    }
}

} // namespace
} // namespace velmora::lyricsd
