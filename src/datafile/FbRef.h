#pragma once

#include <utility>

namespace fb {

// Owns one reference to a reference-counted engine interface and releases it. take() hands the
// reference over, for calls such as commit or detach that release the interface on success.
template <typename T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* pointer) : m_pointer(pointer) {}
    Ref(Ref&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        reset(std::exchange(other.m_pointer, nullptr));
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    T* take() { return std::exchange(m_pointer, nullptr); }
    void reset(T* pointer = nullptr) {
        if (m_pointer)
            m_pointer->release();
        m_pointer = pointer;
    }

private:
    T* m_pointer = nullptr;
};

} // namespace fb
