#pragma once
// The playback engine's numbers as every layer sees them: the result codes of its exports, the
// failure table behind -925 - e and the play states. The engine returns them; the player, the
// panels and the tools test them; docs/engine.md lists them. They cross the C interface
// unchanged, so a number once given is never given to another case.

#include <string_view>

namespace velmora::engine_codes {

// Every fallible export returns one of these; success is a negative number, not zero. The
// player's binding of the engine answers NoWindow for a missing module and NoChannel for a
// missing export, so the player tests one code space.
enum Result : int {
    Success = -919,
    NothingToActOn = -920, // no source is open, or the operation had nothing to act on
    NoChannel = -911, // the source holds no channel
    NullArgument = -912, // a required pointer is null, or (some queries) no source exists
    WrongBackendVersion = -910,
    NoWindow = -915, // Initialize was given no window
    UnsupportedKind = -924, // extension or URL scheme not supported
    BackendFailure = -925, // -925 - e: the engine failed with error e of the table below
};

// Why the engine failed: the export returns -925 - e. Where the audio library the interface was
// made for has a number for the case, e is that number (a missing codec is 44, so -969);
// numbers from 100 up are the engine's own cases, clear of the library's.
#define VELMORA_ENUMERATE_ENGINE_ERRORS(X)                                                                             \
    X(None, 0, "no error")                                                                                             \
    X(OutOfMemory, 1, "out of memory")                                                                                 \
    X(FileOpen, 2, "the file cannot be opened (missing, unreadable or no regular file)")                               \
    X(SampleFormat, 6, "the sample format is not supported (a rate or channel count no output plays)")                 \
    X(Position, 7, "the position lies outside the source")                                                             \
    X(NotInitialized, 8, "Initialize has not been called")                                                             \
    X(FileFormat, 41, "the content is in no file format the engine knows")                                             \
    X(Codec, 44, "the content's audio coding has no decoder here")                                                     \
    X(EmptyFile, 100, "the file is empty")                                                                             \
    X(DamagedData, 101, "the audio data is damaged or cut short before its first frame")                               \
    X(NotSeekable, 102, "the source cannot seek (a live stream)")                                                      \
    X(LengthUnknown, 103, "the length of the source is not known (a live stream)")                                     \
    X(Output, 104, "the audio output failed")                                                                          \
    X(Thread, 105, "a decoder or output thread could not be started")                                                  \
    X(BackendMissing, 106, "the network and Windows Media back end cannot be loaded")                                  \
    X(InvalidAddress, 107, "the stream address is malformed")                                                          \
    X(Connect, 108, "the server cannot be reached (refused, unknown host or closed port)")                             \
    X(Timeout, 109, "the server did not answer in time")                                                               \
    X(HttpStatus, 110, "the server answered with an HTTP error status")                                                \
    X(NotAudio, 111, "the server sent something that is not audio (a web page)")                                       \
    X(Network, 112, "the connection failed while reading")                                                             \
    X(NoCdDrive, 113, "there is no CD drive")                                                                          \
    X(NoCdTrack, 114, "the CD drive holds no disc or no such audio track")                                             \
    X(NotCdTrackFile, 115, "the file is not a CD track shortcut")                                                      \
    X(Decode, 116, "decoding failed")                                                                                  \
    X(LibraryMissing, 117, "a library this kind of source needs cannot be loaded")

enum class EngineError : int {
#define VELMORA_ENGINE_ERROR_ENUMERATOR(name, number, text) name = number,
    VELMORA_ENUMERATE_ENGINE_ERRORS(VELMORA_ENGINE_ERROR_ENUMERATOR)
#undef VELMORA_ENGINE_ERROR_ENUMERATOR
};

// -925 - e: the code an export returns for the error.
constexpr int result_code(EngineError error)
{
    return BackendFailure - static_cast<int>(error);
}

// The sentence of the table; "unknown engine error" for a number outside it.
constexpr std::string_view describe(EngineError error)
{
    switch (error) {
#define VELMORA_ENGINE_ERROR_CASE(name, number, text)                                                                  \
    case EngineError::name:                                                                                            \
        return text;
        VELMORA_ENUMERATE_ENGINE_ERRORS(VELMORA_ENGINE_ERROR_CASE)
#undef VELMORA_ENGINE_ERROR_CASE
    }
    return "unknown engine error";
}

// The error a code of the form -925 - e carries; false for any other code.
constexpr bool error_from_code(int code, EngineError& error)
{
    if (code > BackendFailure)
        return false;
    switch (BackendFailure - code) {
#define VELMORA_ENGINE_ERROR_NUMBER(name, number, text)                                                                \
    case number:                                                                                                       \
        error = EngineError::name;                                                                                     \
        return true;
        VELMORA_ENUMERATE_ENGINE_ERRORS(VELMORA_ENGINE_ERROR_NUMBER)
#undef VELMORA_ENGINE_ERROR_NUMBER
    }
    return false;
}

// Values of GetCurrentPlayState.
enum PlayState : int {
    StateOther = 0, // also the value before any source was opened
    StateStopped = 1, // finished or never started
    StatePlaying = 2,
    StatePaused = 3,
    StateStalled = -100, // a network stream is waiting for data
    StateNoChannel = NoChannel, // a source exists but holds no channel
};

} // namespace velmora::engine_codes
