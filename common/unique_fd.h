#pragma once
// A file descriptor with one owner, closed when the owner goes. Header-only, so that the system
// layer and the signature library, which link nothing of common, use it too.

#include <unistd.h>
#include <utility>

namespace velmora::common {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor)
        : m_descriptor(descriptor)
    { }
    UniqueFd(UniqueFd&& other) noexcept
        : m_descriptor(other.release())
    { }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(UniqueFd const&) = delete;
    UniqueFd& operator=(UniqueFd const&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_descriptor; }
    bool is_open() const { return m_descriptor >= 0; }

    // Closes the descriptor held, if any, and holds this one instead.
    void reset(int descriptor = -1)
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }

    // Hands the descriptor over without closing it.
    int release() { return std::exchange(m_descriptor, -1); }

    // Closes now and says whether the close succeeded: a file system may report a failed write
    // only here. True when nothing was held.
    bool close()
    {
        if (m_descriptor < 0)
            return true;
        return ::close(std::exchange(m_descriptor, -1)) == 0;
    }

private:
    int m_descriptor { -1 };
};

} // namespace velmora::common
