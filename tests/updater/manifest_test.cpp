// Reading the manifest: the published version, the updater's own entry, the update files with
// their case rules, limits and the language filter.

#include "updater/update_exception.h"
#include "updater/update_manifest.h"

#include <gtest/gtest.h>

namespace velmora::updater {
namespace {

// load_text throws CUpdateException on bad input, so a malformed fixture fails its test through
// the exception.
UpdateManifest loaded(std::string const& xml)
{
    UpdateManifest manifest;
    manifest.load_text(xml);
    return manifest;
}

// One complete entry with policy Always. The target defaults to x.dll because the filter tests
// only vary language and URL.
std::string file_name(std::string const& language, std::string const& url, std::string const& target = "x.dll")
{
    return "<FileName><FileLanguage>" + language + "</FileLanguage><FileUrl>" + url + "</FileUrl><FileTarget>" + target
        + "</FileTarget><FilePolicy>Always</FilePolicy></FileName>";
}

// Keeps list order. "?" stands for an entry without a URL, so a missing URL shows up in the
// comparison instead of being dropped.
std::vector<std::string> urls(UpdateList const& list)
{
    std::vector<std::string> result;
    for (auto const& entry : list.entries)
        result.push_back(entry.url.value_or("?"));
    return result;
}

TEST(UpdateManifest, LastVersionChildrenMatchInAnyCase)
{
    auto manifest = loaded(R"(<Velmora><LastVersion>
        <version> 1,0,0,6 </version><Information>New lyrics window</Information>
        <REFERENCE>r</REFERENCE><copyRight>c</copyRight><Other>o</Other>
    </LastVersion></Velmora>)");
    manifest.read_last_version();
    EXPECT_EQ(manifest.update_list().server_version, "1,0,0,6");
    EXPECT_EQ(manifest.information(), "New lyrics window");
    EXPECT_EQ(manifest.reference(), "r");
    EXPECT_EQ(manifest.copyright(), "c");
}

// "1,0,100,1000" has 12 characters; its first 9 are "1,0,100,1".
TEST(UpdateManifest, ServerVersionIsCutToNineCharacters)
{
    auto manifest = loaded("<r><LastVersion><VERSION>1,0,100,1000</VERSION></LastVersion></r>");
    manifest.read_last_version();
    EXPECT_EQ(manifest.update_list().server_version, "1,0,100,1");
}

// Container names must match exactly. lastversion throws ServerVersionUnreadable, updatefiles
// yields no list, and a missing SelfUpdater yields no entry.
TEST(UpdateManifest, QueriesAreCaseSensitive)
{
    auto manifest = loaded("<r><lastversion><VERSION>1,0,0,6</VERSION></lastversion><updatefiles/></r>");
    try {
        manifest.read_last_version();
        FAIL() << "a lower-case lastversion must not be found";
    } catch (CUpdateException const& error) {
        EXPECT_EQ(error.code(), ServerVersionUnreadable);
    }
    EXPECT_FALSE(manifest.build_update_list("KOREAN"));
    EXPECT_FALSE(manifest.self_updater());
}

TEST(UpdateManifest, MalformedOrUnreachableManifestIsALoadError)
{
    // Empty text, an unclosed tag, non-XML and mismatched tags all throw ManifestNotLoaded.
    for (char const* xml : { "", "<r>", "not xml", "<r></s>" }) {
        UpdateManifest manifest;
        try {
            manifest.load_text(xml);
            FAIL() << xml;
        } catch (CUpdateException const& error) {
            EXPECT_EQ(error.code(), ManifestNotLoaded);
        }
    }
}

TEST(UpdateManifest, FileEntryFieldsCaseRulesAndDuplicates)
{
    // Field names inside FileName match in any case (filepolicy, FILEURL), while values keep
    // theirs. An unknown child is ignored.
    auto manifest = loaded(R"(<r><UpdateFiles><FileName>
        <filepolicy>Size</filepolicy><PolicyValue>1234</PolicyValue>
        <FILEURL>http://h/first</FILEURL><FileUrl>http://h/second</FileUrl>
        <FileTarget>Skins/a.tavio</FileTarget><FileLanguage>All</FileLanguage>
        <NoFile>Download</NoFile><Exception>download</Exception><Unknown>u</Unknown>
    </FileName></UpdateFiles></r>)");
    ASSERT_TRUE(manifest.build_update_list("KOREAN"));
    auto const& entries = manifest.update_list().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].url, "http://h/second"); // the later duplicate wins
    EXPECT_EQ(entries[0].target, "Skins/a.tavio");
    EXPECT_EQ(entries[0].policy, "Size");
    EXPECT_EQ(entries[0].policy_value, "1234");
    EXPECT_EQ(entries[0].no_file, "Download");
    // The value keeps its lower case as written; nothing normalizes it.
    EXPECT_EQ(entries[0].exception, "download");
}

TEST(UpdateManifest, ValuesAreCutTo259Bytes)
{
    std::string const long_url = "http://h/" + std::string(400, 'a');
    auto manifest = loaded("<r><UpdateFiles>" + file_name("All", long_url) + "</UpdateFiles></r>");
    ASSERT_TRUE(manifest.build_update_list("KOREAN"));
    EXPECT_EQ(manifest.update_list().entries.at(0).url->size(), 259u);
}

TEST(UpdateManifest, LanguageFilter)
{
    auto manifest
        = loaded("<r><UpdateFiles>" + file_name("KOREAN", "http://h/korean") + file_name("All", "http://h/all")
            + file_name("all", "http://h/lower-all") + file_name("KOREAN_STANDARD", "http://h/standard")
            + file_name("korean_standard", "http://h/lower-standard") + "</UpdateFiles></r>");
    // Only exact "All" and exact "KOREAN_STANDARD" match. Lower-case forms are dropped, and
    // "KOREAN" is not taken as a prefix match. Results keep document order.
    ASSERT_TRUE(manifest.build_update_list("KOREAN_STANDARD"));
    EXPECT_EQ(urls(manifest.update_list()), (std::vector<std::string> { "http://h/all", "http://h/standard" }));
}

TEST(UpdateManifest, EntriesLackingLanguageUrlOrTargetAreSkipped)
{
    // An entry needs language, URL and target. An empty FileName is skipped, and entries under any
    // element other than FileName are not read.
    auto manifest = loaded(R"(<r><UpdateFiles>
        <FileName><FileUrl>http://h/no-language</FileUrl><FileTarget>a</FileTarget></FileName>
        <FileName><FileLanguage>All</FileLanguage><FileTarget>a</FileTarget></FileName>
        <FileName><FileLanguage>All</FileLanguage><FileUrl>http://h/no-target</FileUrl></FileName>
        <FileName/>
        <FileName><FileLanguage>All</FileLanguage><FileUrl>http://h/complete</FileUrl><FileTarget>a</FileTarget></FileName>
        <Other><FileLanguage>All</FileLanguage><FileUrl>http://h/other</FileUrl><FileTarget>a</FileTarget></Other>
    </UpdateFiles></r>)");
    ASSERT_TRUE(manifest.build_update_list("KOREAN"));
    EXPECT_EQ(urls(manifest.update_list()), (std::vector<std::string> { "http://h/complete" }));
}

TEST(UpdateManifest, SelfUpdaterEntry)
{
    auto manifest = loaded(R"(<r><SelfUpdater><FileName>
        <FilePolicy>Version</FilePolicy><PolicyValue>1,0,0,2</PolicyValue><FileUrl>http://h/Uplift.so</FileUrl>
        <FileTarget>Uplift.so</FileTarget><Exception>Download</Exception>
    </FileName></SelfUpdater></r>)");
    auto const entry = manifest.self_updater();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->policy_value, "1,0,0,2");
    EXPECT_EQ(entry->url, "http://h/Uplift.so");
    EXPECT_FALSE(entry->exception); // not read under SelfUpdater

    // SelfUpdater with no FileName, an empty FileName, or only other children gives no entry.
    for (char const* xml : { "<r><SelfUpdater/></r>", "<r><SelfUpdater><FileName/></SelfUpdater></r>",
             "<r><SelfUpdater><Other>x</Other></SelfUpdater></r>" })
        EXPECT_FALSE(loaded(xml).self_updater()) << xml;
}

TEST(UpdateManifest, TextsAreConvertedFromTheDocumentEncoding)
{
    // UTF-16 with a byte-order mark, as manifests saved by some editors are.
    std::u16string const text = u"\uFEFF<r><LastVersion><INFORMATION>업데이트</INFORMATION></LastVersion></r>";
    // The UTF-16 code units are passed as raw bytes, two per unit, byte-order mark first; the
    // result must still read back as UTF-8.
    auto manifest = loaded(std::string(reinterpret_cast<char const*>(text.data()), text.size() * 2));
    manifest.read_last_version();
    EXPECT_EQ(manifest.information(), "업데이트");

    // The Korean code page, under each name a declaration gives it.
    std::string const korean = "\xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE"; // "업데이트" in CP949
    // Each spelling and case of the code page name must select the same conversion.
    for (char const* name : { "euc-kr", "EUC-KR", "ks_c_5601-1987", "CP949", "windows-949" }) {
        SCOPED_TRACE(name);
        auto declared = loaded(std::string("<?xml version=\"1.0\" encoding='") + name
            + "' ?>\r\n<r><LastVersion><INFORMATION>" + korean + "</INFORMATION></LastVersion></r>");
        declared.read_last_version();
        EXPECT_EQ(declared.information(), "업데이트");
    }
}

} // namespace
} // namespace velmora::updater
