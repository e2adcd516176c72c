// The probes that tell whether the skin maker and the companion program run: another process
// holds their named mutex (as those programs do while they run); the probe never keeps it.

#include "platform/core/shared_memory.h"
#include "player/publication/companion_probes.h"
#include "tests/common/scratch_directory.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::publication::test {
namespace {

// A process that holds the named mutex until the test ends it.
class OtherProcess {
public:
    explicit OtherProcess(std::string_view mutex_name)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            auto held = platform::NamedMutex::create(mutex_name);
            char const answer = held && !held->existed_before() ? 'y' : 'n';
            (void)::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y') << "the other process holds " << mutex_name;
        ::close(ready[0]);
    }
    ~OtherProcess()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid { -1 };
};

class CompanionProbeTest : public ::testing::Test {
protected:
    CompanionProbeTest()
    {
        std::filesystem::create_directories(m_directory / "run");
        std::filesystem::permissions(m_directory / "run", std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (m_directory / "run").c_str(), 1);
    }
    ~CompanionProbeTest() override { unsetenv("XDG_RUNTIME_DIR"); }
    velmora::test::ScratchDirectory m_directory;
};

TEST_F(CompanionProbeTest, AProgramInAnotherProcessIsSeenAndTheProbeLetsGo)
{
    EXPECT_FALSE(skin_maker_running());
    EXPECT_FALSE(companion_running());
    {
        OtherProcess skin_maker(skin_maker_mutex);
        EXPECT_TRUE(skin_maker_running());
        EXPECT_FALSE(companion_running());
        OtherProcess companion(companion_mutex);
        EXPECT_TRUE(companion_running());
    }
    // The programs ended (the system let go of their mutexes), and no probe kept one.
    EXPECT_FALSE(skin_maker_running());
    EXPECT_FALSE(companion_running());
    OtherProcess later(skin_maker_mutex);
    EXPECT_TRUE(skin_maker_running());
}

} // namespace
} // namespace velmora::publication::test
