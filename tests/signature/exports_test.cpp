// The three exports of tonesig.so, loaded from the program directory as the player loads it.

#include "signature/tonesig.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::signature {
namespace {

// Loads the shared library once for the whole suite, resolves its three exports and writes the
// sample files that all tests use. RTLD_NOW makes unresolved symbols fail at load time rather than
// at the first call.
class TonesigExports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_module = ::dlopen(VELMORA_DIST_DIR "/tonesig.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_module, nullptr) << ::dlerror();
        // dlsym returns an untyped pointer, which is cast to the function types declared in
        // tonesig.h. A missing export stays null and is caught by the assertion below.
        s_sig = reinterpret_cast<GetTonesigFunction*>(::dlsym(s_module, "GetTonesig"));
        s_sig2 = reinterpret_cast<GetTonesig2Function*>(::dlsym(s_module, "GetTonesig2"));
        s_sig3 = reinterpret_cast<GetTonesig3Function*>(::dlsym(s_module, "GetTonesig3"));
        ASSERT_TRUE(s_sig && s_sig2 && s_sig3);

        s_folder = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / ("tonesig-exports-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_folder);
        // Streaming a character string writes "abc" without its terminating NUL, so the file holds
        // exactly three bytes.
        std::ofstream(s_folder / "abc.bin", std::ios::binary) << "abc";
        // Constructing the stream creates the file with no content.
        std::ofstream(s_folder / "empty.bin", std::ios::binary);
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(s_folder);
        // The handle is closed only if loading succeeded.
        if (s_module)
            ::dlclose(s_module);
    }

    static std::string path(char const* name) { return (s_folder / name).string(); }

    // A 64-byte buffer filled with '~', so that a NUL or any write past the text shows.
    struct Output {
        // written() keeps everything up to the first '~'. No hex digit is '~', so a NUL that gets
        // written stays inside the result and spoils the comparison. text() compares all 64 bytes.
        char bytes[64];
        Output() { std::fill(std::begin(bytes), std::end(bytes), '~'); }
        std::string text() const { return std::string(bytes, sizeof bytes); }
        std::string written() const
        {
            std::string all = text();
            return all.substr(0, all.find('~'));
        }
    };

    // These are static so that the handle, the function pointers and the folder set in
    // SetUpTestSuite are shared by every test of the suite.
    static inline void* s_module = nullptr;
    static inline GetTonesigFunction* s_sig = nullptr;
    static inline GetTonesig2Function* s_sig2 = nullptr;
    static inline GetTonesig3Function* s_sig3 = nullptr;
    static inline std::filesystem::path s_folder;
};

TEST_F(TonesigExports, WritesUppercaseTextWithoutNul)
{
    Output md5, sha1, block, whole;
    // The size is only a limit: 1024 is accepted because just the 32 characters of the MD5 text
    // are written.
    EXPECT_EQ(s_sig2(path("abc.bin").c_str(), AlgorithmMd5, md5.bytes, 1024), 1);
    EXPECT_EQ(md5.written(), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(s_sig2(path("abc.bin").c_str(), AlgorithmSha1, sha1.bytes, 64), 1);
    EXPECT_EQ(sha1.written(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // GetTonesig3 signs bytes held in memory; its MD5 of "abc" must equal the one taken from the
    // file.
    EXPECT_EQ(s_sig3("abc", 3, AlgorithmMd5, block.bytes, 64), 1);
    EXPECT_EQ(block.written(), md5.written());
    // GetTonesig takes no algorithm and yields the SHA-1 text.
    EXPECT_EQ(s_sig(path("abc.bin").c_str(), whole.bytes, 64), 1);
    EXPECT_EQ(whole.written(), sha1.written());
}

TEST_F(TonesigExports, RefusalsLeaveTheBufferUntouched)
{
    std::string const abc = path("abc.bin");
    std::string const missing = path("missing.bin");
    Output untouched;
    // Each refused call must return 0 and leave all 64 bytes as '~', compared against a fresh
    // buffer.
    auto check = [&](char const* what, auto call) {
        Output output;
        EXPECT_EQ(call(output.bytes), 0) << what;
        EXPECT_EQ(output.text(), untouched.text()) << what;
    };
    check("code 4", [&](char* out) { return s_sig2(abc.c_str(), 4, out, 64); });
    check("code 7", [&](char* out) { return s_sig2(abc.c_str(), 7, out, 64); });
    // Sizes below the text length are refused, even when only one byte short: MD5 needs 32
    // characters and SHA-1 needs 40.
    check("size 20", [&](char* out) { return s_sig2(abc.c_str(), AlgorithmMd5, out, 20); });
    check("size 21, text of 32", [&](char* out) { return s_sig2(abc.c_str(), AlgorithmMd5, out, 21); });
    check("size 31, text of 32", [&](char* out) { return s_sig3("abc", 3, AlgorithmMd5, out, 31); });
    check("size 39, text of 40", [&](char* out) { return s_sig(abc.c_str(), out, 39); });
    // Block signing is refused for SHA-1, although file signing accepts it, and it is refused for
    // a zero length.
    check("block with SHA-1", [&](char* out) { return s_sig3("abc", 3, AlgorithmSha1, out, 64); });
    check("block of 0 bytes", [&](char* out) { return s_sig3("abc", 0, AlgorithmMd5, out, 64); });
    check("null block", [&](char* out) { return s_sig3(nullptr, 3, AlgorithmMd5, out, 64); });
    check("null path", [&](char* out) { return s_sig2(nullptr, AlgorithmMd5, out, 64); });
    check("missing file, SHA-1", [&](char* out) { return s_sig(missing.c_str(), out, 64); });
    check("missing file, MD5", [&](char* out) { return s_sig2(missing.c_str(), AlgorithmMd5, out, 64); });
    check("a folder", [&](char* out) { return s_sig2(s_folder.c_str(), AlgorithmSha1, out, 64); });
    // A null output buffer is refused as well; there is no buffer here to inspect.
    EXPECT_EQ(s_sig2(abc.c_str(), AlgorithmMd5, nullptr, 64), 0);

    // The exact sizes are accepted.
    Output exact;
    // The exact text length is enough because no NUL is appended.
    EXPECT_EQ(s_sig2(abc.c_str(), AlgorithmMd5, exact.bytes, 32), 1);
    EXPECT_EQ(s_sig(abc.c_str(), exact.bytes, 40), 1);
}

// A FIFO without a writer and a device without an end would keep the reader waiting for
// ever: only regular files are signed. A child ended by an alarm should it hang.
TEST_F(TonesigExports, OnlyRegularFilesAreSigned)
{
    std::string const fifo = path("pipe.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This runs in the death test's child process. If a call blocks, the alarm ends the child by a
    // signal, so the test fails instead of hanging.
    auto const refused = [&] {
        ::alarm(20);
        Output output;
        bool const ok = s_sig2(fifo.c_str(), AlgorithmMd5, output.bytes, 64) == 0
            && s_sig(fifo.c_str(), output.bytes, 64) == 0 && s_sig2("/dev/zero", AlgorithmSha1, output.bytes, 64) == 0;
        // _Exit ends the child at once, without exit handlers or static destructors, and its code
        // reports whether all three calls were refused.
        std::_Exit(ok ? 0 : 1);
    };
    // The empty pattern accepts whatever the child writes to stderr.
    EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
}

TEST_F(TonesigExports, EmptyFileHasSha1ButNoMd5)
{
    Output md5, sha1;
    // An empty file is refused for MD5, so the buffer stays '~' and written() is empty.
    EXPECT_EQ(s_sig2(path("empty.bin").c_str(), AlgorithmMd5, md5.bytes, 64), 0);
    EXPECT_EQ(md5.written(), "");
    EXPECT_EQ(s_sig2(path("empty.bin").c_str(), AlgorithmSha1, sha1.bytes, 64), 1);
    // SHA-1 of zero bytes matches the published digest of the empty string.
    EXPECT_EQ(sha1.written(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

} // namespace
} // namespace velmora::signature
