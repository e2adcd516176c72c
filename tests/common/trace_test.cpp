/*
 * Tests trace, which formats a printf-style line and appends it to the file named by
 * VELMORA_TRACE. The fixture gives each test its own scratch directory and empties the variable
 * after each test, so no test's output leaks into a later one. The tests cover dropped output,
 * exact appended bytes, the length cut, whole lines from concurrent threads and a sink that cannot
 * be opened.
 */
#include "common/trace.h"
#include "tests/common/scratch_directory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace velmora::common {
namespace {

using test::read_bytes;
using test::ScratchDirectory;

class TraceSink : public testing::Test {
protected:
    // Setting the variable to empty rather than removing it still disables tracing, as the first
    // test shows.
    void TearDown() override { ::setenv("VELMORA_TRACE", "", 1); }

    ScratchDirectory m_directory;
};

TEST_F(TraceSink, DroppedWhenUnsetOrEmpty)
{
    ::unsetenv("VELMORA_TRACE");
    trace("dropped %d\r\n", 1);
    ::setenv("VELMORA_TRACE", "", 1);
    trace("dropped %d\r\n", 2);
    // Neither call may create any file in the test's directory.
    EXPECT_TRUE(std::filesystem::is_empty(m_directory.path()));
}

TEST_F(TraceSink, AppendsLinesToAFileAsTheyAre)
{
    auto const file = m_directory / "trace.log";
    ::setenv("VELMORA_TRACE", file.c_str(), 1);
    trace("LoadExecuteFile(%s)\r\n", "velmora");
    trace("%d%%", 50);
    // Nothing is added or translated: "\r\n" stays as written, "%%" becomes one '%', and the
    // second call appends with no line break of its own.
    EXPECT_EQ(read_bytes(file), "LoadExecuteFile(velmora)\r\n50%");
}

TEST_F(TraceSink, CutsLongLinesAtTheBufferOnAWholeCharacter)
{
    auto const file = m_directory / "trace.log";
    ::setenv("VELMORA_TRACE", file.c_str(), 1);
    std::string const long_text(5000, 'x');
    trace("%s", long_text.c_str());
    // The 5000 characters come out as 4095 bytes, the longest line the buffer holds.
    EXPECT_EQ(read_bytes(file).size(), 4095u);

    // trace appends, so the earlier output is removed before the next check.
    std::filesystem::remove(file);
    // 4094 ASCII bytes plus a 3-byte UTF-8 character would need 4097 bytes, past the 4095 limit.
    std::string korean = std::string(4094, 'a') + "\xEA\xB0\x80"; // the character would straddle the cut
    trace("%s", korean.c_str());
    // The whole character is dropped rather than cut in the middle of its bytes.
    EXPECT_EQ(read_bytes(file), std::string(4094, 'a'));
}

TEST_F(TraceSink, LinesFromManyThreadsStayWhole)
{
    auto const file = m_directory / "trace.log";
    ::setenv("VELMORA_TRACE", file.c_str(), 1);
    std::vector<std::thread> threads;
    // Every line has the same length, since t is one digit and i is padded to three, so any
    // interleaving shows up as a line of a different length.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                trace("thread %d line %03d ............................................\n", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    std::string const text = read_bytes(file);
    std::size_t const first_length = text.find('\n');
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        std::size_t const end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        // Each line is measured against the first one.
        EXPECT_EQ(end - at, first_length) << text.substr(at, end - at);
        at = end + 1;
    }
    // Four threads times 200 lines gives 800.
    EXPECT_EQ(lines, 800u);
}

TEST_F(TraceSink, UnwritableSinkIsHarmless)
{
    ::setenv("VELMORA_TRACE", (m_directory / "no folder" / "trace.log").c_str(), 1);
    // The folder does not exist, so the file cannot be created; the call only has to return
    // without crashing or throwing.
    trace("nowhere\r\n");
    SUCCEED();
}

} // namespace
} // namespace velmora::common
