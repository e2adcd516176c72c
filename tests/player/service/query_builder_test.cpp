/*
 * Checks how QueryBuilder and SpaceKeepingQueryBuilder build a query. Values are converted from
 * the active code page to UTF-8 and every byte is escaped. Pairs are joined with "&" in call
 * order. Null arguments add nothing, and a pair that would exceed the capacity is refused without
 * changing the query. A full URL needs both a base URL and at least one pair.
 */
#include "common/codepage.h"
#include "player/service/query_builder.h"

#include <gtest/gtest.h>

namespace velmora::service {
namespace {

// The code page of the values matters to their encoding; each test sets the one it means.
class QueryBuilderTest : public ::testing::Test {
protected:
    // Saving in SetUp and restoring in TearDown keeps one test's code page from leaking into the
    // tests that follow.
    void SetUp() override { m_previous = common::active_code_page(); }
    void TearDown() override { common::set_active_code_page(m_previous); }
    common::CodePage m_previous {};
};

TEST_F(QueryBuilderTest, EncodesEveryByteOfTheUtf8Form)
{
    common::set_active_code_page(common::CodePage::Utf8);
    struct Case {
        char const* value;
        char const* plain; // add_encoded
        char const* spaced; // add_encoded_keeping_spaces
    };
    // Every byte is escaped, letters included, in lowercase hex. add_encoded drops spaces, so "Vid
    // Uz Ed" escapes seven bytes, and an empty or all-space value becomes "*****". The
    // space-keeping form escapes spaces as %20 and leaves an empty value empty.
    static constexpr Case cases[] = {
        { "abc", "q=%61%62%63", "q=%61%62%63" },
        { "Vid Uz Ed", "q=%56%69%64%55%7a%45%64", "q=%56%69%64%20%55%7a%20%45%64" },
        { "", "q=*****", "q=" },
        { "   ", "q=*****", "q=%20%20%20" },
        { "a&b=c?", "q=%61%26%62%3d%63%3f", "q=%61%26%62%3d%63%3f" },
    };
    for (auto const& c : cases) {
        SpaceKeepingQueryBuilder plain("http://host/p"), spaced("http://host/p");
        EXPECT_EQ(plain.add_encoded("q", c.value), AddResult::Added);
        EXPECT_EQ(spaced.add_encoded_keeping_spaces("q", c.value), AddResult::Added);
        EXPECT_EQ(*plain.query(), c.plain) << c.value;
        EXPECT_EQ(*spaced.query(), c.spaced) << c.value;
    }
}

TEST_F(QueryBuilderTest, KoreanValuesAreConvertedFromTheActiveCodePage)
{
    // Two characters, "가나": two bytes each in CP949, three each in UTF-8.
    for (auto [code_page, value] : { std::pair { common::CodePage::Cp949, "\xB0\xA1\xB3\xAA" },
             std::pair { common::CodePage::Utf8, "\xEA\xB0\x80\xEB\x82\x98" } }) {
        common::set_active_code_page(code_page);
        QueryBuilder builder("http://host/p");
        builder.add_encoded("name", value);
        EXPECT_EQ(*builder.query(), "name=%ea%b0%80%eb%82%98");
        // Six UTF-8 bytes times three characters each give 18 characters after the five of
        // "name=".
        EXPECT_EQ(builder.query()->size() - 5, 18u);
    }
}

TEST_F(QueryBuilderTest, PairsAreAppendedInOrderWithSeparators)
{
    QueryBuilder builder("http://host/path.asp");
    EXPECT_EQ(builder.add_raw("vHash", "0123ABCD"), AddResult::Added);
    EXPECT_EQ(builder.add_number("int_idx_title", -42), AddResult::Added);
    // An empty raw value becomes "*****". A repeated key is appended again, not replaced.
    EXPECT_EQ(builder.add_raw("empty", ""), AddResult::Added);
    EXPECT_EQ(builder.add_raw("vHash", "again"), AddResult::Added);
    EXPECT_EQ(*builder.full_url(), "http://host/path.asp?vHash=0123ABCD&int_idx_title=-42&empty=*****&vHash=again");
}

TEST_F(QueryBuilderTest, NullArgumentsAddNothing)
{
    QueryBuilder builder("http://host/p");
    // A refused pair leaves the query empty and adds no separator.
    EXPECT_EQ(builder.add_encoded(nullptr, "x"), AddResult::NotAdded);
    EXPECT_EQ(builder.add_encoded("x", nullptr), AddResult::NotAdded);
    EXPECT_EQ(builder.add_raw("x", nullptr), AddResult::NotAdded);
    EXPECT_EQ(builder.add_number(nullptr, 1), AddResult::NotAdded);
    EXPECT_EQ(*builder.query(), "");
}

TEST_F(QueryBuilderTest, RefusesAPairThatWouldNotFit)
{
    // "a=" plus 14 digits is exactly 16 characters. After that, even the empty pair for "b" is
    // refused and the query stays unchanged.
    QueryBuilder builder("http://host/p", 16);
    EXPECT_EQ(builder.add_raw("a", "12345678901234"), AddResult::Added); // exactly 16 bytes
    EXPECT_EQ(builder.add_raw("b", ""), AddResult::DoesNotFit);
    EXPECT_EQ(*builder.query(), "a=12345678901234");

    // An escaped value takes three characters per UTF-8 byte: "t=" and 682 bytes fill 2,048.
    QueryBuilder request("http://host/p");
    // 683 bytes escape to 2,049 characters, plus "t=" makes 2,051, three over the default
    // capacity.
    std::string const long_value(683, 'a');
    EXPECT_EQ(request.add_encoded("t", long_value.c_str()), AddResult::DoesNotFit);
    // The refused attempt left the builder empty, so one byte fewer fills the capacity exactly.
    EXPECT_EQ(request.add_encoded("t", long_value.substr(1).c_str()), AddResult::Added);
    EXPECT_EQ(request.query()->size(), 2048u);
}

TEST_F(QueryBuilderTest, UnreservedBuilderTakesTheDefaultCapacity)
{
    QueryBuilder builder;
    // As this test shows, a full URL needs both a base URL and a non-empty query.
    EXPECT_FALSE(builder.full_url()); // neither base URL nor query
    EXPECT_EQ(builder.add_number("n", 1), AddResult::Added);
    EXPECT_EQ(builder.capacity(), QueryBuilder::default_capacity);
    EXPECT_FALSE(builder.full_url()); // still no base URL
    builder.set_base_url("http://h/x");
    EXPECT_EQ(*builder.full_url(), "http://h/x?n=1");
    builder.clear_query();
    // Clearing the pairs makes the full URL unavailable again, even though a base URL is now set.
    EXPECT_FALSE(builder.full_url());
}

} // namespace
} // namespace velmora::service
