// The update check (verprobe.so): the manifest's <Version> against the installed version.

#include "platform/core/module.h"
#include "tests/updater/fake_update_server.h"
#include "tests/updater/test_installation.h"
#include "updater/update_check.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace velmora::updater::testing {
namespace {

// Each test gets its own fake server and a default installation whose version file says 1.0.0.5.
class UpdateCheck : public ::testing::Test {
protected:
    // The command line the check parses: the manifest URL, the marker "@@plovite Auto Updater##",
    // then the version file name.
    std::string command(std::string const& version_file = "Verstamp.dll") const
    {
        return server.url("/Velmora/Velmora.xml") + "@@plovite Auto Updater##" + version_file;
    }
    // Wraps the body in a <Velmora> root element so the manifest parses as XML.
    void publish(std::string const& body) { server.serve("/Velmora/Velmora.xml", "<Velmora>" + body + "</Velmora>"); }

    FakeUpdateServer server;
    TestInstallation installation;
};

TEST_F(UpdateCheck, ComparesTheVersionElementWithTheInstallation)
{
    struct Case {
        char const* manifest;
        char const* local_version;
        // 1 when the check finds the server newer than the installation, otherwise 0.
        int result;
    } const cases[] = {
        { "<Version>1,0,0,6</Version>", "1.0.0.5", 1 },
        { "<Version>1,0,0,6</Version>", "1.0.0.6", 0 },
        { "<Version>1.0.0.6</Version>", "1.0.0.5", 0 }, // dots on the server side compare as "1.0.0.6" < "1005"
        { "<LastVersion><VERSION>1,0,0,6</VERSION></LastVersion>", "1.0.0.5", 0 },
        { "<Version>1,0,0,6</Version>", "0", 0 }, // an installation without a version is not updated
        { "not xml <", "1.0.0.5", 0 },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.manifest);
        // A separate installation per row, its version file carrying that row's local version.
        TestInstallation local({ .version = row.local_version });
        server.serve(
            "/Velmora/Velmora.xml", row.manifest[0] == '<' ? std::string("<r>") + row.manifest + "</r>" : row.manifest);
        EXPECT_EQ(check_for_update(command(), local.directory()), row.result);
    }
}

TEST_F(UpdateCheck, ReadsTheDescriptions)
{
    publish("<Version>1,0,0,6</Version><Description Type='Reference'>ref</Description>"
            "<Description Type='Information'>info</Description><Description Type='Copyright'>(c)</Description>");
    CheckRecord record;
    // Default fetch limits; the record is filled alongside the result.
    EXPECT_EQ(check_for_update(command(), installation.directory(), {}, &record), 1);
    EXPECT_EQ(record.server_version, "1,0,0,6");
    EXPECT_EQ(record.information, "info");
    EXPECT_EQ(record.reference, "ref");
    EXPECT_EQ(record.copyright, "(c)");
    EXPECT_EQ(record.base_directory, installation.directory());
}

TEST_F(UpdateCheck, TheVersionFileIsTheWholeTail)
{
    publish("<Version>1,0,0,6</Version>");
    EXPECT_EQ(check_for_update(command("Verstamp.dll"), installation.directory()), 1);
    // "$$3" belongs to the updater program; here it is part of a file name that does not exist.
    EXPECT_EQ(check_for_update(command("Verstamp.dll$$3"), installation.directory()), 0);
    EXPECT_EQ(check_for_update("http://h@@someone##Verstamp.dll", installation.directory()), 0);
    // Only one of the three calls reached the server: neither the missing version file nor an
    // unrecognized marker leads to a fetch.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UpdateCheck, AnUnreachableManifestGivesZeroInBoundedTime)
{
    auto const started = std::chrono::steady_clock::now();
    // Nothing listens on this loopback port, so the connection is refused at once.
    std::string const refused = "http://127.0.0.1:" + std::to_string(closed_port()) + "/Velmora/Velmora.xml";
    EXPECT_EQ(check_for_update(refused + "@@plovite Auto Updater##Verstamp.dll", installation.directory()), 0);

    // A server that accepts and never answers is given up on after the transfer's limit.
    server.stall("/Velmora/Velmora.xml");
    // The total limit is shorter than the connect limit, so a stalled transfer is cut off after
    // half a second.
    FetchLimits const limits { .connect_timeout = std::chrono::seconds(1),
        .total_timeout = std::chrono::milliseconds(500) };
    EXPECT_EQ(check_for_update(command(), installation.directory(), limits), 0);
    // Both failures together must stay within five seconds, not hang.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(UpdateCheck, TheLibraryExport)
{
    publish("<Version>1,0,0,6</Version>");
    auto module = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "verprobe.so");
    ASSERT_TRUE(module) << module.error();
    auto* verprobe = module->function<int(char const*)>("Verprobe");
    ASSERT_NE(verprobe, nullptr);
    ::setenv("VELMORA_PROGRAM_DIR", installation.directory().c_str(), 1);
    EXPECT_EQ(verprobe(command().c_str()), 1);
    EXPECT_EQ(verprobe(""), 0);
    // An empty or null command line gives 0 without any request.
    EXPECT_EQ(verprobe(nullptr), 0);
    ::unsetenv("VELMORA_PROGRAM_DIR");
}

} // namespace
} // namespace velmora::updater::testing

namespace velmora::updater::testing {
namespace {

TEST(UpliftExports, GetServerVersionCopiesTheLastVersionText)
{
    FakeUpdateServer server;
    auto module = platform::Module::load(std::filesystem::path(VELMORA_DIST_DIR) / "Uplift.so");
    ASSERT_TRUE(module) << module.error();
    auto* get_server_version = module->function<int(char const*, char*)>("GetServerVersion");
    auto* run_execute = module->function<int(int, char const*)>("RunExecute");
    ASSERT_NE(get_server_version, nullptr);
    ASSERT_NE(run_execute, nullptr);

    server.serve("/m.xml",
        "<r><LastVersion><VERSION>1,0,0,6</VERSION><INFORMATION>new</INFORMATION></LastVersion>"
        "<LastVersion><VERSION>9</VERSION></LastVersion></r>");
    char buffer[260];
    EXPECT_EQ(get_server_version(server.url("/m.xml").c_str(), buffer), 1);
    // Only the first LastVersion counts, and its text joins the VERSION and INFORMATION children.
    EXPECT_STREQ(buffer, "1,0,0,6new"); // the text of the element and its descendants

    // A server cannot write past the 260 bytes every caller provides.
    server.serve("/long.xml", "<r><LastVersion>" + std::string(5000, 'v') + "</LastVersion></r>");
    // 400 guard bytes: the result must be 259 characters plus the terminator, with bytes 260 to
    // 399 left as '#'.
    std::string guarded(400, '#');
    EXPECT_EQ(get_server_version(server.url("/long.xml").c_str(), guarded.data()), 1);
    EXPECT_EQ(std::string_view(guarded.data()), std::string(259, 'v'));
    EXPECT_EQ(guarded.substr(260), std::string(140, '#'));

    // A manifest without LastVersion, or a URL the server does not serve, gives 0.
    server.serve("/none.xml", "<r><Version>1</Version></r>");
    EXPECT_EQ(get_server_version(server.url("/none.xml").c_str(), buffer), 0);
    EXPECT_EQ(get_server_version(server.url("/missing.xml").c_str(), buffer), 0);
    EXPECT_EQ(get_server_version(nullptr, buffer), 0);

    EXPECT_EQ(run_execute(0, "Verstamp.dll##"), 0);
}

} // namespace
} // namespace velmora::updater::testing
