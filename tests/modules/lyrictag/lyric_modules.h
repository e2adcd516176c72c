/*
 * Loads QXD.so as the reader and TQSGenDll.so as the writer from VELMORA_DIST_DIR, and throws when
 * either is missing, so a fixture holding one fails at setup instead of calling through an empty
 * module. Each method looks its export up by name on every call and passes the path's C string.
 * Marking also passes the text's byte count as a 32-bit length. text() checks that the record's
 * raw bytes equal its text field, reporting any difference as a test failure, and still returns
 * the text.
 */
#pragma once
// The two lyric-tag modules as the player loads them: by file name from the program folder.

#include "platform/core/module.h"
#include "player/lyrics/lyric_tag_records.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace velmora::lyrictag::testing {

class LyricModules {
public:
    LyricModules()
    {
        auto reader = platform::Module::load(std::string(VELMORA_DIST_DIR) + "/QXD.so");
        auto writer = platform::Module::load(std::string(VELMORA_DIST_DIR) + "/TQSGenDll.so");
        if (!reader || !writer)
            throw std::runtime_error("the lyric-tag modules are not built");
        m_reader = std::move(*reader);
        m_writer = std::move(*writer);
    }

    int mode(std::string const& path) const
    {
        return m_reader.function<std::int32_t(char const*)>("GetTQSLyricsMode")(path.c_str());
    }

    // The file's lyric text, when it has one.
    std::optional<std::string> text(std::string const& path) const
    {
        // The second argument is always 0 here. A null record means the file has no lyrics and
        // becomes nullopt.
        auto* record = m_reader.function<TQSDataCls*(char const*, std::int32_t)>("GetTQSDataCls")(path.c_str(), 0);
        if (!record)
            return std::nullopt;
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(record->data), static_cast<std::size_t>(record->length)),
            record->text);
        return std::string(record->text);
    }

    int mark(char const* export_name, std::string const& path, std::string const& text) const
    {
        // export_name chooses the form: TQSMarkingFromBuffer for line-timed text,
        // TQSMarkingFromBuffer2 for word-timed text, both with the same signature.
        auto mark = m_writer.function<std::int32_t(char const*, char const*, std::int32_t)>(export_name);
        return mark(path.c_str(), text.c_str(), static_cast<std::int32_t>(text.size()));
    }
    int mark_line_timed(std::string const& path, std::string const& text) const
    {
        return mark("TQSMarkingFromBuffer", path, text);
    }
    int mark_word_timed(std::string const& path, std::string const& text) const
    {
        return mark("TQSMarkingFromBuffer2", path, text);
    }

    int erase(char const* export_name, std::string const& path) const
    {
        return m_writer.function<std::int32_t(char const*)>(export_name)(path.c_str());
    }

    // Returns the raw function for exports that have no wrapper here, such as the
    // player-information and request calls in the exports test.
    template<typename Function> Function* writer(char const* export_name) const
    {
        return m_writer.function<Function>(export_name);
    }

private:
    platform::Module m_reader;
    platform::Module m_writer;
};

} // namespace velmora::lyrictag::testing
