// Non-copyable, movable owners for Win32 handles, one alias per handle kind.
#pragma once
#include <windows.h>

#include <utility>

namespace us {

template <typename Traits>
class ScopedHandle {
public:
    using Type = typename Traits::Type;

    ScopedHandle() noexcept = default;
    explicit ScopedHandle(Type value) noexcept : m_value(value) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    // The source gives up its value and keeps Empty(), so only one owner closes the handle.
    ScopedHandle(ScopedHandle&& other) noexcept : m_value(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        // The self-check stops a self-move from closing the handle it would then store.
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Type Get() const noexcept { return m_value; }
    bool Valid() const noexcept { return Traits::Valid(m_value); }
    explicit operator bool() const noexcept { return Valid(); }
    // For out-parameters: frees the current value first.
    Type* Put() noexcept {
        Reset();
        return &m_value;
    }
    Type Release() noexcept { return std::exchange(m_value, Traits::Empty()); }
    // Only a valid current value is closed; the new value is stored unchecked, so storing Empty()
    // or a failed result is harmless.
    void Reset(Type value = Traits::Empty()) noexcept {
        if (Traits::Valid(m_value)) Traits::Close(m_value);
        m_value = value;
    }

private:
    Type m_value = Traits::Empty();
};

struct KernelHandleTraits {
    using Type = HANDLE;
    // Win32 is inconsistent: CreateFile fails with INVALID_HANDLE_VALUE, most others with null.
    static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
    // Null and INVALID_HANDLE_VALUE both count as invalid, so a wrapper around either failure
    // result closes nothing and tests false.
    static bool Valid(Type h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Type h) noexcept { ::CloseHandle(h); }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Valid(Type h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    // Find handles need FindClose rather than CloseHandle, hence separate traits.
    static void Close(Type h) noexcept { ::FindClose(h); }
};

struct RegKeyTraits {
    using Type = HKEY;
    static Type Empty() noexcept { return nullptr; }
    static bool Valid(Type h) noexcept { return h != nullptr; }
    static void Close(Type h) noexcept { ::RegCloseKey(h); }
};

using UniqueHandle = ScopedHandle<KernelHandleTraits>;
using UniqueFind = ScopedHandle<FindHandleTraits>;
using UniqueRegKey = ScopedHandle<RegKeyTraits>;

}  // namespace us
