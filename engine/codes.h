#pragma once
// The engine's fixed numbers: result codes, source kinds and play states. They cross the C
// interface unchanged, so the player tests one code space (its binding of the engine uses
// -915 and -911 for a missing module and a missing export).

namespace velmora::engine {

// Every fallible export returns one of these; success is a negative number, not zero.
enum Result : int {
    Success = -919,
    NothingToActOn = -920, // no source is open, or the operation had nothing to act on
    NoChannel = -911, // the source holds no channel
    NullArgument = -912, // a required pointer is null, or (some queries) no source exists
    WrongBackendVersion = -910,
    NoWindow = -915, // Initialize was given no window
    UnsupportedKind = -924, // extension or URL scheme not supported
    BackendFailure = -925, // -925 - e: the engine failed with error e (engine/engine_error.h)
};

// What a path or URL names; decides which source class serves it.
enum class SourceKind : int {
    None = 300,
    FileStream = 310, // .wav .aif .mp3 .mp2 .mp1 .ogg
    HttpStream = 311, // http://, https://
    WindowsMediaFile = 320, // .wma
    WindowsMediaStream = 321, // mms:// mmst:// rtsp://
    CdTrack = 350, // .cda
};

// Values of GetCurrentPlayState.
enum PlayState : int {
    StateOther = 0, // also the value before any source was opened
    StateStopped = 1, // finished or never started
    StatePlaying = 2,
    StatePaused = 3,
    StateStalled = -100, // a network stream is waiting for data
    StateNoChannel = NoChannel,
};

} // namespace velmora::engine
