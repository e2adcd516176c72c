/*
 * Tests UniqueFd, an owner of a POSIX file descriptor that closes it on destruction, on
 * move-assignment over it and on close, and gives it up on release. Descriptors come from
 * /dev/null, and is_open_descriptor asks the kernel directly whether a number is still open.
 */
#include "common/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <utility>

namespace velmora::common {
namespace {

bool is_open_descriptor(int descriptor)
{
    // Only EBADF proves the descriptor is closed; errno is read only when fcntl fails, because ||
    // stops at a successful call.
    return ::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

TEST(UniqueFd, EachDescriptorIsClosedOnceByItsLastOwner)
{
    int const first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    {
        UniqueFd owner(first);
        UniqueFd moved(std::move(owner));
        // Moving leaves the source empty, so only the new owner will close the descriptor.
        EXPECT_FALSE(owner.is_open());
        EXPECT_EQ(moved.get(), first);
        EXPECT_TRUE(is_open_descriptor(first));

        int const second = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(second, 0);
        UniqueFd other(second);
        // Move-assignment closes the descriptor the target already held before taking over the
        // other.
        moved = std::move(other); // the first is closed, the second changes hands
        EXPECT_FALSE(is_open_descriptor(first));
        EXPECT_EQ(moved.get(), second);

        // release hands the number back without closing it, and the owner becomes empty.
        int const released = moved.release();
        EXPECT_EQ(released, second);
        EXPECT_FALSE(moved.is_open());
        EXPECT_TRUE(is_open_descriptor(second)) << "a released descriptor stays open";
        // reset takes ownership again, so the following close actually closes the descriptor.
        moved.reset(released);
        EXPECT_TRUE(moved.close());
        EXPECT_FALSE(is_open_descriptor(second));
        // close on an empty owner still returns true.
        EXPECT_TRUE(moved.close()) << "closing nothing is no failure";
    }
}

TEST(UniqueFd, LeavingTheScopeCloses)
{
    int descriptor = -1;
    {
        UniqueFd owner(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        descriptor = owner.get();
        ASSERT_GE(descriptor, 0);
    }
    EXPECT_FALSE(is_open_descriptor(descriptor));
    UniqueFd none;
    // A default-constructed owner holds -1.
    EXPECT_EQ(none.get(), -1);
}

} // namespace
} // namespace velmora::common
