#include "engine/alsa_api.h"
#include "engine/cdio_api.h"
#include "engine/fftw_api.h"
#include "engine/on_demand_library.h"
#include "engine/sndfile_api.h"
#include "engine/vorbisfile_api.h"

#include <cstring>
#include <gtest/gtest.h>

namespace velmora::engine {
namespace {

struct StringApi {
    decltype(&::strlen) strlen = nullptr;
};

std::optional<StringApi> load_string_api(char const* soname, char const* function)
{
    return load_api<StringApi>({ soname },
        [function](OnDemandLibrary const& library, StringApi& api) { return library.resolve(api.strlen, function); });
}

TEST(OnDemandLibrary, AMissingLibraryOrFunctionGivesNoApi)
{
    auto found = load_string_api("libc.so.6", "strlen");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->strlen("four"), 4U);
    EXPECT_FALSE(load_string_api("libvelmora-no-such-library.so.0", "strlen"));
    EXPECT_FALSE(load_string_api("libc.so.6", "velmora_no_such_function"));
}

// Every function the engine calls exists in the library the build found: a misspelt or
// vanished one would leave its kind of source unplayable.
TEST(OnDemandLibrary, TheEngineLibrariesHaveEveryFunctionItCalls)
{
    EXPECT_TRUE(sndfile_api());
    EXPECT_TRUE(vorbisfile_api());
    EXPECT_TRUE(alsa_api());
    EXPECT_TRUE(fftw_api());
    EXPECT_TRUE(cdio_api());
}

} // namespace
} // namespace velmora::engine
