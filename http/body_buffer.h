#pragma once
// The body of a reply: a byte buffer that starts with a capacity of 10 and doubles whenever
// an append would make the length reach the capacity, so there is always room for the NUL
// the library keeps after the last byte. Its capacity is the wParam of the delivery.

#include "http/tqscom.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace velmora::http {

class BodyBuffer {
public:
    static constexpr std::uint32_t initial_capacity = 10;

    // Makes an empty buffer of the initial capacity, dropping any earlier content.
    void start();
    bool is_started() const { return m_capacity != 0; }
    // Starts the buffer first when needed.
    void append(std::string_view bytes);

    std::uint32_t capacity() const { return m_capacity; }
    std::string_view bytes() const { return { m_data.get(), m_size }; }
    // The record's view of the buffer; stays valid while the buffer is neither changed nor destroyed.
    TqsBody view() const;

private:
    std::unique_ptr<char[]> m_data;
    std::uint32_t m_capacity { 0 };
    std::size_t m_size { 0 };
};

} // namespace velmora::http
