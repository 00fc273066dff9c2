// One owner per Win32 handle: move-only, closed on every path. A call that
// gives its handle through a pointer writes it straight into its owner (put).
#pragma once
#include <windows.h>

#include <utility>

template <typename Traits>
class UniqueResource {
public:
    using T = typename Traits::Type;
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return Traits::IsValid(value_); }
    T release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(T value = Traits::Invalid()) {
        if (Traits::IsValid(value_)) Traits::Close(value_);
        value_ = value;
    }
    // Closes what it holds, and gives the place a call writes its new handle to.
    T* put() {
        reset();
        return &value_;
    }

private:
    T value_ = Traits::Invalid();
};

struct RegKeyTraits {
    using Type = HKEY;
    static HKEY Invalid() { return nullptr; }
    static bool IsValid(HKEY key) { return key != nullptr; }
    static void Close(HKEY key) { RegCloseKey(key); }
};
struct FindTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE find) { return find != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE find) { FindClose(find); }
};
// What CreateFile returns: INVALID_HANDLE_VALUE, not null, when it fails; the
// native calls leave null: neither is a file, so a UniqueFile passed on may
// hold either where nothing was opened.
struct FileTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE file) { return file != INVALID_HANDLE_VALUE && file != nullptr; }
    static void Close(HANDLE file) { CloseHandle(file); }
};
// What LocalAlloc returns, and the functions that allocate for their caller
// (ConvertStringSecurityDescriptorToSecurityDescriptor, GetSecurityInfo).
struct LocalMemoryTraits {
    using Type = void*;
    static void* Invalid() { return nullptr; }
    static bool IsValid(void* memory) { return memory != nullptr; }
    static void Close(void* memory) { LocalFree(memory); }
};
struct KernelHandleTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE handle) { return handle != nullptr; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};

using UniqueHKey = UniqueResource<RegKeyTraits>;
using UniqueFind = UniqueResource<FindTraits>;
using UniqueHandle = UniqueResource<KernelHandleTraits>;
using UniqueFile = UniqueResource<FileTraits>;
using UniqueLocal = UniqueResource<LocalMemoryTraits>;

