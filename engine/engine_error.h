#pragma once
// The engine's own error table. An export that fails inside the engine returns -925 - e, so
// the code alone tells the caller why (-927 is e = 2, "the file cannot be opened"). The
// numbers are part of the interface: add new ones at the end, never renumber.

#include <string_view>

namespace velmora::engine {

#define VELMORA_ENUMERATE_ENGINE_ERRORS(X)                                                                             \
    X(None, 0, "no error")                                                                                             \
    X(OutOfMemory, 1, "out of memory")                                                                                 \
    X(FileOpen, 2, "the file cannot be opened (missing, unreadable or no regular file)")                               \
    X(EmptyFile, 3, "the file is empty")                                                                               \
    X(UnknownFormat, 4, "the content is no audio format the engine decodes")                                           \
    X(DamagedData, 5, "the audio data is damaged or cut short before its first frame")                                 \
    X(UnsupportedFormat, 6, "the audio format is recognised but not supported")                                        \
    X(NotInitialized, 7, "Initialize has not been called")                                                             \
    X(Position, 8, "the position lies outside the source")                                                             \
    X(NotSeekable, 9, "the source cannot seek (a live stream)")                                                        \
    X(LengthUnknown, 10, "the length of the source is not known (a live stream)")                                      \
    X(Output, 11, "the audio output failed")                                                                           \
    X(Thread, 12, "a decoder or output thread could not be started")                                                   \
    X(BackendMissing, 13, "the network and Windows Media back end cannot be loaded")                                   \
    X(InvalidAddress, 14, "the stream address is malformed")                                                           \
    X(Connect, 15, "the server cannot be reached (refused, unknown host or closed port)")                              \
    X(Timeout, 16, "the server did not answer in time")                                                                \
    X(HttpStatus, 17, "the server answered with an HTTP error status")                                                 \
    X(NotAudio, 18, "the server sent something that is not audio (a web page)")                                        \
    X(Network, 19, "the connection failed while reading")                                                              \
    X(NoCdDrive, 20, "there is no CD drive")                                                                           \
    X(NoCdTrack, 21, "the CD drive holds no disc or no such audio track")                                              \
    X(NotCdTrackFile, 22, "the file is not a CD track shortcut")                                                       \
    X(Decode, 23, "decoding failed")                                                                                   \
    X(LibraryMissing, 24, "a library this kind of source needs cannot be loaded")

enum class EngineError : int {
#define VELMORA_ENGINE_ERROR_ENUMERATOR(name, number, text) name = number,
    VELMORA_ENUMERATE_ENGINE_ERRORS(VELMORA_ENGINE_ERROR_ENUMERATOR)
#undef VELMORA_ENGINE_ERROR_ENUMERATOR
};

// -925 - e: the code an export returns for the error.
constexpr int result_code(EngineError error)
{
    return -925 - static_cast<int>(error);
}

// The sentence of the table; "unknown engine error" for a number outside it.
std::string_view describe(EngineError);

// The error a code of the form -925 - e carries, or nothing for any other code.
bool error_from_code(int code, EngineError& error);

} // namespace velmora::engine
