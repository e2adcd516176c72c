// The stream TagLib edits files through: inserting and removing bytes anywhere in a file (its
// rest moved in blocks of 64 KiB) gives what the same edit of a string gives, and a failed
// write is remembered.

#include "modules/lyrictag/checked_stream.h"
#include "tests/common/scratch_directory.h"

#include <gtest/gtest.h>

namespace velmora::lyrictag {
namespace {

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

struct Edit {
    std::size_t file_size;
    std::size_t start;
    std::size_t replace; // bytes replaced at start
    std::size_t data_size; // bytes put in their place
};

class CheckedStreamEdit : public ::testing::TestWithParam<Edit> { };

TEST_P(CheckedStreamEdit, AsTheSameEditOfAString)
{
    test::ScratchDirectory scratch;
    auto const [file_size, start, replace, data_size] = GetParam();
    std::string expected = pattern(file_size);
    test::write_bytes(scratch / "file", expected);
    std::string const data(data_size, 'D');
    {
        auto stream = CheckedStream::open(scratch / "file", true);
        ASSERT_TRUE(stream);
        if (data_size == 0)
            (*stream)->removeBlock(start, replace);
        else
            (*stream)->insert(TagLib::ByteVector(data.data(), static_cast<unsigned>(data.size())), start, replace);
        EXPECT_FALSE((*stream)->failure());
        EXPECT_EQ(static_cast<std::size_t>((*stream)->length()),
            expected.size() - std::min(replace, file_size - start) + data_size);
    }
    expected.replace(start, replace, data);
    EXPECT_TRUE(test::read_bytes(scratch / "file") == expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckedStreamEdit,
    ::testing::Values(Edit { 100, 10, 10, 10 }, // in place
        Edit { 100, 10, 0, 5 }, // growing a little
        Edit { 200'000, 100, 20, 70'000 }, // growing by more than a block
        Edit { 200'000, 0, 0, 1 }, // the whole file moved one byte on
        Edit { 200'000, 100, 70'000, 20 }, // shrinking by more than a block
        Edit { 200'000, 100, 70'000, 0 }, // removing
        Edit { 1000, 900, 500, 0 }, // removing past the end
        Edit { 1000, 1000, 0, 7 }), // appending
    [](auto const& info) {
        auto const& edit = info.param;
        return "size" + std::to_string(edit.file_size) + "at" + std::to_string(edit.start) + "replace"
            + std::to_string(edit.replace) + "with" + std::to_string(edit.data_size);
    });

TEST(CheckedStream, ReadsAndRemembersTheFirstFailedWrite)
{
    test::ScratchDirectory scratch;
    test::write_bytes(scratch / "file", "0123456789");
    auto reader = CheckedStream::open(scratch / "file", false);
    ASSERT_TRUE(reader);
    (*reader)->seek(-4, TagLib::IOStream::End);
    EXPECT_EQ((*reader)->readBlock(100), TagLib::ByteVector("6789"));
    EXPECT_EQ((*reader)->tell(), 10);
    (*reader)->seek(-20, TagLib::IOStream::Current); // before the start: the position stays
    EXPECT_EQ((*reader)->tell(), 10);
    (*reader)->writeBlock("x");
    ASSERT_TRUE((*reader)->failure());
    EXPECT_TRUE(test::read_bytes(scratch / "file") == "0123456789");

    auto writer = CheckedStream::open(scratch / "file", true);
    ASSERT_TRUE(writer);
    inject_write_fault(2, WriteFault::Reported);
    (*writer)->writeBlock("a");
    (*writer)->writeBlock("b");
    (*writer)->writeBlock("c"); // not tried after a failure
    EXPECT_TRUE(take_injected_write_fault());
    ASSERT_TRUE((*writer)->failure());
    EXPECT_NE((*writer)->failure()->find("at 1"), std::string::npos) << *(*writer)->failure();
    EXPECT_TRUE(test::read_bytes(scratch / "file") == "a123456789");

    EXPECT_FALSE(CheckedStream::open(scratch / "missing", false));
}

} // namespace
} // namespace velmora::lyrictag
