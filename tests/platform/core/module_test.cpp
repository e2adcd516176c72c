/*
 * Exercises Module: loading a shared object from the test module directory, looking up its exports
 * by name, moving it and unloading it. It also checks the error text for files that cannot be
 * loaded, and module_file_name's mapping from system file names to local ones. Each failing load
 * must name both the reason and the path.
 */
#include "platform/core/module.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace velmora::platform::test {
namespace {

std::filesystem::path const modules = PLATFORM_TEST_MODULE_DIR;

TEST(Module, LoadsAFileAndLooksExportsUpByName)
{
    auto module = Module::load(modules / "platform_test_module.so");
    ASSERT_TRUE(module) << module.error();
    EXPECT_TRUE(module->is_loaded());
    // function<int(int)> hands back the found symbol as a callable; the test expects it to return
    // 41 for 20.
    auto* answer = module->function<int(int)>("velmora_test_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(module->symbol("velmora_test_missing"), nullptr);
    // A null name must give null rather than fail.
    EXPECT_EQ(module->symbol(nullptr), nullptr);

    // After the move the source reports not loaded and the target keeps the handle. unload
    // succeeds only once, and lookups then give null.
    Module moved = std::move(*module);
    EXPECT_FALSE(module->is_loaded());
    EXPECT_NE(moved.symbol("velmora_test_answer"), nullptr);
    EXPECT_TRUE(moved.unload());
    EXPECT_FALSE(moved.unload());
    EXPECT_EQ(moved.symbol("velmora_test_answer"), nullptr);
}

TEST(Module, AModuleWithoutTheExportLoadsButFindsNothing)
{
    auto module = Module::load(modules / "platform_test_module_bare.so");
    ASSERT_TRUE(module) << module.error();
    EXPECT_EQ(module->symbol("velmora_test_answer"), nullptr);
    EXPECT_NE(module->symbol("velmora_test_other"), nullptr);
}

TEST(Module, FilesThatAreNoModuleGiveAnError)
{
    auto const directory = std::filesystem::path(::testing::TempDir()) / "platform-module-test";
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "text.so") << "not a module\n";
    std::ofstream(directory / "empty.so");

    struct Case {
        std::filesystem::path path;
        char const* expected;
    };
    // Each case pairs a path with a phrase its error must contain. "not found" is for absent
    // files; text, empty files and directories all give "not a shared library".
    Case const cases[] = {
        { directory / "absent.so", "not found" },
        { directory / "text.so", "not a shared library" },
        { directory / "empty.so", "not a shared library" },
        { directory, "not a shared library" },
        // A bare name must never be looked up on the system's search path.
        { "libc.so.6", "not found" },
    };
    for (auto const& [path, expected] : cases) {
        auto module = Module::load(path);
        ASSERT_FALSE(module) << path;
        EXPECT_NE(module.error().find(expected), std::string::npos) << module.error();
        // The message must also contain the path as given.
        EXPECT_NE(module.error().find(path.string()), std::string::npos) << module.error();
    }
}

TEST(Module, SystemNamesMapToOurFileNames)
{
    struct Case {
        char const* system;
        char const* ours;
    };
    // .dll, .DLL and .ocx become .so whatever their case, .exe is dropped, and backslashes become
    // slashes. A .dll that is not the final suffix stays, and the empty name stays empty.
    Case const cases[] = {
        { "TQSPlayer.dll", "TQSPlayer.so" },
        { "tonesig.DLL", "tonesig.so" },
        { "TQS20.ocx", "TQS20.so" },
        { "PlugIns\\PlayList.ui", "PlugIns/PlayList.ui" },
        { "Refitter.exe", "Refitter" },
        { "Verstamp.dll.bak", "Verstamp.dll.bak" },
        { "Skins\\Basic\\dudive.xml", "Skins/Basic/dudive.xml" },
        { ".dll", ".so" },
        { "", "" },
    };
    for (auto const& [system, ours] : cases)
        EXPECT_EQ(module_file_name(system), ours) << system;
}

} // namespace
} // namespace velmora::platform::test
