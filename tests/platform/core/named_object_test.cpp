/*
 * Tests NamedMutex and SharedMemory within one process and across processes. The fixture points
 * XDG_RUNTIME_DIR at a per-process temporary directory. Child forks a process that creates an
 * object, reports through a pipe, and stays alive until it is killed. The tests check that
 * existed_before and owned reflect other holders, that a killed or destroyed holder frees the
 * name, and that names are escaped and checked. They also check that shared memory starts zeroed,
 * is shared by name, grows on request and goes with its creator.
 */
#include "platform/core/shared_memory.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::platform::test {
namespace {

// Every test gets its own runtime directory and names no other run can meet.
class NamedObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid keeps concurrent runs of this binary apart, and the final 1 makes setenv
        // overwrite any value already set.
        m_runtime = std::filesystem::path(::testing::TempDir()) / ("platform-runtime-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_runtime);
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_runtime);
    }
    static std::string unique(std::string_view base) { return std::string(base) + " " + std::to_string(getpid()); }

    std::filesystem::path m_runtime;
};

// A child process that runs `work`, tells the parent through a pipe, then waits to be killed.
class Child {
public:
    template<typename Work> explicit Child(Work work)
    {
        // The pipe is made before fork, so both processes hold its ends. The parent's read blocks
        // until the child has done its work, so when the constructor returns, whatever the child
        // created exists.
        int ready[2];
        if (pipe(ready) != 0)
            std::abort();
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            char const result = work() ? 'y' : 'n';
            if (write(ready[1], &result, 1) != 1)
                _exit(1);
            // pause keeps the child, and what it holds, alive until kill_now's SIGKILL. _exit
            // skips the destructors and atexit handlers copied from the parent.
            pause();
            _exit(0);
        }
        close(ready[1]);
        // If the child ends without writing, or fork failed, read sees end of file and the result
        // stays '?', which succeeded treats as failure.
        if (read(ready[0], &m_result, 1) != 1)
            m_result = '?';
        close(ready[0]);
    }
    ~Child() { kill_now(); }
    bool succeeded() const { return m_result == 'y'; }
    // Dies without cleaning up, as a crashing holder would.
    void kill_now()
    {
        // Makes repeated calls harmless; the destructor calls this again after an explicit kill.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        // Reaping the child before returning means the test then sees its holdings released.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid { -1 };
    char m_result { '?' };
};

TEST_F(NamedObject, AMutexHeldByAnotherProcessExistedBeforeAndIsFreedWhenItDies)
{
    auto const name = unique("Velmora Player Mutex");
    Child holder([&] {
        auto mutex = NamedMutex::create(name);
        bool const held = mutex && mutex->owned() && !mutex->existed_before();
        // Static, so the mutex outlives the lambda inside the child and only the kill releases it.
        static std::optional<NamedMutex> kept; // held until the child is killed
        if (mutex)
            kept.emplace(std::move(*mutex));
        return held;
    });
    ASSERT_TRUE(holder.succeeded());

    // A second create of a held name still succeeds, but reports the earlier holder instead of
    // owning it.
    auto second = NamedMutex::create(name);
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->existed_before());
    EXPECT_FALSE(second->owned());

    holder.kill_now();
    auto third = NamedMutex::create(name);
    ASSERT_TRUE(third) << third.error();
    EXPECT_FALSE(third->existed_before());
    EXPECT_TRUE(third->owned());
}

TEST_F(NamedObject, AMutexIsFreeAgainWhenItsHolderGoesAndNamesNeverMeet)
{
    auto const name = unique("Tavio_Skin_Maker");
    {
        // Both objects live in this scope; when they go, the name is free, so later owns it.
        auto first = NamedMutex::create(name);
        ASSERT_TRUE(first && first->owned());
        auto again = NamedMutex::create(name);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->existed_before());
    }
    auto later = NamedMutex::create(name);
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->owned());

    // "/" and "%" are escaped, so these are three different mutexes.
    auto slash = NamedMutex::create(unique("a/b"));
    auto escaped = NamedMutex::create(unique("a%2Fb"));
    auto korean = NamedMutex::create(unique("\xEA\xB0\x80\xEB\x82\x98 mutex"));
    ASSERT_TRUE(slash && escaped && korean);
    EXPECT_TRUE(slash->owned() && escaped->owned() && korean->owned());

    // An empty name and a 300-character name are both refused.
    EXPECT_FALSE(NamedMutex::create(""));
    EXPECT_FALSE(NamedMutex::create(std::string(300, 'x')));
}

TEST_F(NamedObject, SharedMemoryIsSharedByNameAcrossProcesses)
{
    auto const name = unique("Tavio Marcatone");
    auto block = SharedMemory::create(name, 566352);
    ASSERT_TRUE(block) << block.error();
    EXPECT_FALSE(block->existed_before());
    ASSERT_EQ(block->size(), 566352u);
    // A new block reads as zeros at its start, middle and last byte.
    for (std::size_t at : { std::size_t(0), std::size_t(300000), std::size_t(566351) })
        EXPECT_EQ(block->data()[at], std::byte(0));
    std::memcpy(block->data() + 565559, "Artist", 7);

    // The child opens the block by name (not through the inherited view) and writes back.
    Child reader([&] {
        auto opened = SharedMemory::create(name, 566352);
        if (!opened || !opened->existed_before())
            return false;
        bool const seen = std::memcmp(opened->data() + 565559, "Artist", 7) == 0;
        // The parent's read waited for this write, so after succeeded the bytes are visible
        // through block.
        std::memcpy(opened->data() + 565819, "Title", 6);
        return seen;
    });
    EXPECT_TRUE(reader.succeeded());
    EXPECT_EQ(std::memcmp(block->data() + 565819, "Title", 6), 0);

    // A second object in this process shares the view too, and leaves the name in place.
    {
        // Asking for fewer bytes than an existing block holds still succeeds.
        auto second = SharedMemory::create(name, 16);
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->existed_before());
        EXPECT_EQ(second->data()[0], std::byte(0));
    }
    // Destroying second leaves the name, since block, its creator, still lives.
    EXPECT_TRUE(SharedMemory::create(name, 16)->existed_before());
}

TEST_F(NamedObject, SharedMemoryGoesWithItsCreator)
{
    auto const name = unique("Velmora Test Block");
    {
        auto block = SharedMemory::create(name, 64);
        ASSERT_TRUE(block);
        // This write is lost when block, the creator, is destroyed, so fresh reads zero here.
        block->data()[0] = std::byte(1);
    }
    auto fresh = SharedMemory::create(name, 64);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->existed_before());
    EXPECT_EQ(fresh->data()[0], std::byte(0));

    // An existing smaller object grows to the size asked for.
    auto larger = SharedMemory::create(name, 4096);
    ASSERT_TRUE(larger) << larger.error();
    EXPECT_TRUE(larger->existed_before());
    EXPECT_EQ(larger->data()[4095], std::byte(0));

    // A zero size and an empty name are both refused.
    EXPECT_FALSE(SharedMemory::create(name, 0));
    EXPECT_FALSE(SharedMemory::create("", 16));
}

} // namespace
} // namespace velmora::platform::test
