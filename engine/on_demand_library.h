#pragma once
// Libraries the engine opens when a source or a feature first needs them instead of linking
// them, so that loading TQSPlayer.so costs only what playing an MP3 costs: libvorbisfile for
// the first Ogg file, libsndfile (which brings FLAC, Opus, LAME and Vorbis encoders) for the
// first WAV or AIFF file, libcdio for the first CD track, ALSA for the first channel that
// plays to the sound card, FFTW for the first spectrum read. libmpg123 is linked: MPEG audio
// is what the player plays most.
//
// A library's API is a struct of function pointers typed after the library's own header,
// listed once with an X-macro, and an accessor that opens the library on its first call:
//
//   #define VELMORA_SNDFILE_FUNCTIONS(F) F(sf_open) F(sf_close)
//   struct SndfileApi {
//       VELMORA_SNDFILE_FUNCTIONS(VELMORA_API_FUNCTION)
//   };
//   inline SndfileApi const* sndfile_api()
//   {
//       static auto const api = load_api<SndfileApi>({ VELMORA_SONAME_SNDFILE },
//           [](OnDemandLibrary const& library, SndfileApi& api) { return true
//           VELMORA_SNDFILE_FUNCTIONS(VELMORA_API_RESOLVE); });
//       return api ? &*api : nullptr;
//   }
//
// Calls through api->sf_open are checked against the header like direct calls, and the soname
// (VELMORA_SONAME_*, engine/CMakeLists.txt) is read from the very library the build found, so
// header and library agree. An accessor may be called from any thread; a library stays loaded
// for the life of the process, since decoders and sinks hold its objects. When a library or
// one of its functions is missing, the accessor returns null (and the trace says why); each
// user documents what it does then.

#include <initializer_list>
#include <optional>
#include <vector>

namespace velmora::engine {

class OnDemandLibrary {
public:
    // Opens every library (RTLD_NOW | RTLD_LOCAL).
    explicit OnDemandLibrary(std::initializer_list<char const*> sonames);
    // Closes them again unless kept.
    ~OnDemandLibrary();
    OnDemandLibrary(OnDemandLibrary const&) = delete;
    OnDemandLibrary& operator=(OnDemandLibrary const&) = delete;

    // False when one of the libraries could not be opened.
    bool is_open() const { return m_open; }

    // Points function at the function of that name in the first library that has it; false
    // when none has.
    template<typename Function> bool resolve(Function*& function, char const* name) const
    {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

    // Leaves the libraries loaded for the life of the process.
    void keep() { m_handles.clear(); }

private:
    void* symbol(char const* name) const;

    std::vector<void*> m_handles;
    bool m_open { true };
};

// The API of the libraries, or nothing when one of them or one of the functions is missing.
template<typename Api, typename Resolve>
std::optional<Api> load_api(std::initializer_list<char const*> sonames, Resolve resolve_functions)
{
    OnDemandLibrary library(sonames);
    Api api {};
    if (!library.is_open() || !resolve_functions(library, api))
        return std::nullopt;
    library.keep();
    return api;
}

} // namespace velmora::engine

// A member of an API struct: a pointer to the library function of that name.
#define VELMORA_API_FUNCTION(name) decltype(&::name) name = nullptr;
// One step of the resolving expression: "true VELMORA_..._FUNCTIONS(VELMORA_API_RESOLVE)".
#define VELMORA_API_RESOLVE(name) &&library.resolve(api.name, #name)
