/*
 * Each class implements one lyric service interface by appending what it is asked to a public
 * vector and answering from public fields the test sets beforehand. Tests hand them to the lyric
 * components, act, and then compare the recorded calls, notices and events as plain strings or
 * numbers.
 */
#pragma once
// Recording stand-ins for what the lyric components talk to at their edges: the lyric-tag
// library, the plug-in panels, message boxes and the engine's play position.

#include "player/lyrics/lyric_services.h"
#include "player/lyrics/lyric_synchroniser.h"

#include <string>
#include <vector>

namespace velmora::lyrics::testing {

// One library call; export_name is the export that the overriding method answers for, and delete
// calls leave text empty and length 0.
struct LibraryCall {
    std::string export_name;
    std::string path;
    std::string text;
    int length { 0 };
};

class RecordingLibrary final : public LyricTagLibrary {
public:
    // Every call returns answer, so tests set it before a step to choose success (default 1) or
    // failure.
    int answer { 1 };
    std::vector<LibraryCall> calls;

    int marking_from_buffer(char const* path, char const* text, int length) override
    {
        return record({ "TQSMarkingFromBuffer", path, text, length });
    }
    int marking_from_buffer2(char const* path, char const* text, int length) override
    {
        return record({ "TQSMarkingFromBuffer2", path, text, length });
    }
    int delete_lyrics(char const* path) override { return record({ "TQSDeleteLyricsAnsi", path }); }
    int delete_lyrics_tqs20(char const* path) override { return record({ "DeleteLyricsTQS20", path }); }
    int auto_get_lyrics(TQSLyricsRequest* request) override
    {
        // Artist and title are recorded joined by a slash, so "Artist/Title" in a test shows both
        // were passed.
        return record({ "TQSAutoGetLyricsAnsi", request->path, std::string(request->artist) + "/" + request->title });
    }

private:
    int record(LibraryCall call)
    {
        calls.push_back(std::move(call));
        return answer;
    }
};

class RecordingPanels final : public LyricPanels {
public:
    std::optional<std::string> text;
    std::optional<std::string> path;
    std::vector<std::string> events;

    // Panel notifications are recorded as a numeric prefix followed by their arguments, separated
    // by spaces.
    void lyric_status_changed(int index, std::string const& file) override
    {
        events.push_back("3060 " + std::to_string(index) + " " + file);
    }
    void lyrics_written(std::string const& file) override { events.push_back("3062 " + file); }
    void current_line(int index) override { events.push_back("3790 " + std::to_string(index)); }
    // Both answers stay nullopt until a test sets them.
    std::optional<std::string> edited_lyric_text() override { return text; }
    std::optional<std::string> edited_song_path() override { return path; }
};

class RecordingBoxes final : public MessageBoxes {
public:
    std::vector<std::string> shown; // "caption|text|style"
    std::vector<bool> cursor;

    int message_box(std::string const& text, std::string const& caption, unsigned style) override
    {
        shown.push_back(caption + "|" + text + "|" + std::to_string(style));
        // Every box is answered with 1, whatever its style.
        return 1;
    }
    // Each cursor switch is logged in order, so tests can check a true/false pair per operation.
    void show_wait_cursor(bool waiting) override { cursor.push_back(waiting); }
};

class ScriptedEngine final : public PlaybackPosition {
public:
    std::int32_t time { 0 };
    std::int32_t state { 2 };
    std::vector<std::int32_t> seeks;

    std::int32_t current_play_time() override { return time; }
    std::int32_t current_play_state() override { return state; }
    // Seeks are only recorded; time does not move after one.
    void seek_to_position(std::int32_t milliseconds) override { seeks.push_back(milliseconds); }
};

} // namespace velmora::lyrics::testing
