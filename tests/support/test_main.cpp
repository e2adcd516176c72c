// The main of every test executable: sets the test environment, then runs GoogleTest.
// VELMORA_TEST_ENVIRONMENT holds "NAME=value" lines from the test's CMake declaration.

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#ifndef VELMORA_TEST_ENVIRONMENT
#define VELMORA_TEST_ENVIRONMENT ""
#endif

namespace {

void set_test_environment()
{
    std::string_view lines = VELMORA_TEST_ENVIRONMENT;
    while (!lines.empty()) {
        auto end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        if (auto equals = line.find('='); equals != std::string_view::npos)
            setenv(std::string(line.substr(0, equals)).c_str(), std::string(line.substr(equals + 1)).c_str(), 1);
        lines = end == std::string_view::npos ? std::string_view {} : lines.substr(end + 1);
    }
    // Traces are dropped unless a test asks for them; windows are offscreen unless a test
    // (a real-window test under Xvfb) chose a platform.
    if (std::string_view(VELMORA_TEST_ENVIRONMENT).find("VELMORA_TRACE=") == std::string_view::npos)
        setenv("VELMORA_TRACE", "", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The desktop's session bus is never the tests': a test that needs one starts its own.
    if (std::string_view(VELMORA_TEST_ENVIRONMENT).find("DBUS_SESSION_BUS_ADDRESS=") == std::string_view::npos)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

// Leaks that are not ours: libraries that keep allocations for the life of the process.
// LeakSanitizer asks for these itself, so a plain `ctest` run needs no options.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libQt6\n"
           "leak:libasound\n";
}

// Any undefined behaviour fails the test, also in a plain `ctest` run.
extern "C" char const* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv)
{
    set_test_environment();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
