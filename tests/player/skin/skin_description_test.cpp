/*
 * Tests how SkinDescription reads a skin folder's dudive.xml: its Info fields, its format version
 * and the table of Include entries that find_section_file uses to map a section name to a path
 * under the folder. Each test writes the XML into a scratch directory with write_text, calls load,
 * then inspects the table, include_count and problems. load returns a value that tests as a bool,
 * whose error() carries the reason on failure. Each failed load shown here leaves the table empty.
 */
#include "player/skin/skin_description.h"
#include "tests/player/skin/skin_folder.h"

#include <gtest/gtest.h>

namespace velmora::skin {
namespace {

using fixture::write_text;

// Wraps the given Include elements in a complete description whose Info has every child except
// Homepage, so a test varies only the DUDIVE version attribute and the ChildList.
std::string description(std::string_view version_attribute, std::string_view includes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DUDIVE " + std::string(version_attribute)
        + "><Info><Name>Test</Name><Version>2</Version><Comment>c</Comment><Author>a</Author>"
          "<Email>e@x</Email><Screenshot>/s.bmp</Screenshot></Info><ChildList>"
        + std::string(includes) + "</ChildList></DUDIVE>";
}

TEST(SkinDescription, VersionZeroFindsSectionsByPositionOthersByName)
{
    test::ScratchDirectory scratch;
    std::string folder = scratch.path().string();
    std::string includes
        = "<Include file=\"/a.xml\"/><Include file=\"/b.xml\"/><Include name=\"MAIN\" file=\"/c.xml\"/>";

    // The same includes are read twice, once under each version, so only the version attribute
    // decides whether positions or names pick the file.
    write_text(scratch / "dudive.xml", description("Version=\"0.9\"", includes));
    SkinDescription by_position;
    ASSERT_TRUE(by_position.load(folder));
    EXPECT_EQ(by_position.find_section_file("MAIN"), folder + "/a.xml");
    EXPECT_EQ(by_position.find_section_file("PLAYLIST"), folder + "/b.xml");
    EXPECT_EQ(by_position.find_section_file("EQ"), folder + "/c.xml"); // its name does not count
    EXPECT_EQ(by_position.find_section_file("MAIN_MINI"), std::nullopt);

    write_text(scratch / "dudive.xml", description("Version=\"1.0\"", includes));
    SkinDescription by_name;
    ASSERT_TRUE(by_name.load(folder));
    EXPECT_EQ(by_name.find_section_file("MAIN"), folder + "/a.xml"); // nameless: built-in name of position 0
    EXPECT_EQ(by_name.find_section_file("PLAYLIST"), folder + "/b.xml");
    EXPECT_EQ(by_name.find_section_file("EQ"), std::nullopt);
    EXPECT_EQ(by_name.find_section_file("main"), std::nullopt); // names compare case-sensitively
    // Three entries, with MAIN applying to both the first (by its built-in name) and the third (by
    // its own name); the lookup above returned the earlier one, a.xml.
    EXPECT_EQ(by_name.include_count(), 3);
    EXPECT_EQ(by_name.info().name, "Test");
    EXPECT_EQ(by_name.info().homepage, "");
    EXPECT_EQ(by_name.format_version(), "1.0");
}

TEST(SkinDescription, FileIsJoinedToTheFolderAsWritten)
{
    test::ScratchDirectory scratch;
    std::string folder = scratch.path().string();
    write_text(scratch / "dudive.xml",
        description("Version=\"1.0\"",
            "<Include name=\"MAIN\" file=\"main.xml\"/><Include name=\"EQ\" file=\"\\eq\\eq.xml\"/>"
            "<Include name=\"NOTICE\"/><Include name=\"MAIN_MINI\" file=\"/../../etc/x.xml\"/>"));
    SkinDescription skin;
    ASSERT_TRUE(skin.load(folder));
    EXPECT_EQ(skin.find_section_file("MAIN"), folder + "main.xml"); // no separator is added
    EXPECT_EQ(skin.find_section_file("EQ"), folder + "/eq/eq.xml");
    EXPECT_EQ(skin.find_section_file("NOTICE"), std::nullopt); // no file: no path, not counted
    EXPECT_EQ(skin.find_section_file("MAIN_MINI"), std::nullopt); // climbs out of the skin: refused
    // Only MAIN and EQ count: the file-less NOTICE and the refused MAIN_MINI are both left out of
    // the table.
    EXPECT_EQ(skin.include_count(), 2);
    ASSERT_EQ(skin.problems().size(), 1u);
    EXPECT_NE(skin.problems()[0].find("outside the skin"), std::string::npos);
}

TEST(SkinDescription, ReadsAtMostTwentyIncludes)
{
    test::ScratchDirectory scratch;
    std::string includes;
    // Twenty-five includes, W0 to W24. The table keeps the first twenty, so W19 is the last one
    // found, and the five dropped entries yield one problem, not five.
    for (int i = 0; i < 25; ++i)
        includes += "<Include name=\"W" + std::to_string(i) + "\" file=\"/w" + std::to_string(i) + ".xml\"/>";
    write_text(scratch / "dudive.xml", description("Version=\"1.0\"", includes));
    SkinDescription skin;
    ASSERT_TRUE(skin.load(scratch.path().string()));
    EXPECT_EQ(skin.include_count(), 20);
    EXPECT_TRUE(skin.find_section_file("W19"));
    EXPECT_FALSE(skin.find_section_file("W20"));
    EXPECT_EQ(skin.problems().size(), 1u);
}

TEST(SkinDescription, FailsWithAReasonAndAnEmptyTable)
{
    test::ScratchDirectory scratch;
    std::string folder = scratch.path().string();
    SkinDescription skin;
    auto missing = skin.load(folder);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("dudive.xml"), std::string::npos);

    struct Case {
        char const* what;
        std::string text;
        char const* reason;
    };
    std::string without_email = description("Version=\"1.0\"", "<Include file=\"/a.xml\"/>");
    // 18 is the length of <Email>e@x</Email>, so the element is cut out whole and the rest of the
    // description stays well-formed.
    without_email.replace(without_email.find("<Email>e@x</Email>"), 18, "");
    Case const cases[] = {
        { "malformed", "<DUDIVE><Name>x</DUDIVE>", "offset" },
        { "no DUDIVE", "<Skin/>", "<DUDIVE>" },
        { "no Email", without_email, "<Email>" },
        { "no ChildList", "<DUDIVE><Name/><Version/><Comment/><Author/><Email/><Screenshot/></DUDIVE>", "<ChildList>" },
    };
    // One SkinDescription is reused for every case, so the two checks after each failed load show
    // that no entry survives from an earlier attempt.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        write_text(scratch / "dudive.xml", c.text);
        auto loaded = skin.load(folder);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
        EXPECT_EQ(skin.include_count(), 0);
        EXPECT_EQ(skin.find_section_file("MAIN"), std::nullopt);
    }
}

} // namespace
} // namespace velmora::skin
