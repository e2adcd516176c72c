#include "http/body_buffer.h"

#include <cstring>

namespace velmora::http {

void BodyBuffer::start()
{
    m_data = std::make_unique<char[]>(initial_capacity);
    m_capacity = initial_capacity;
    m_size = 0;
}

void BodyBuffer::append(std::string_view bytes)
{
    if (!is_started())
        start();
    std::uint64_t capacity = m_capacity;
    while (m_size + bytes.size() >= capacity)
        capacity *= 2;
    if (capacity != m_capacity) {
        // Bodies are cut off long before this (see the transfer's limit); a capacity that no
        // longer fits the record's 32 bits would be a fault of the caller.
        auto grown = std::make_unique<char[]>(static_cast<std::size_t>(capacity));
        std::memcpy(grown.get(), m_data.get(), m_size);
        m_data = std::move(grown);
        m_capacity = static_cast<std::uint32_t>(capacity);
    }
    std::memcpy(m_data.get() + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
    m_data[m_size] = '\0';
}

TqsBody BodyBuffer::view() const
{
    return { m_capacity, m_data.get(), m_data.get() + m_size };
}

} // namespace velmora::http
