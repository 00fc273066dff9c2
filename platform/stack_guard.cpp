// The stack protector's guard value and the ends of a failed check, in place of
// libssp's own: libssp makes its guard with advapi32's CryptGenRandom, an import
// Windows forwards to cryptsp.dll, which would then be loaded with the program,
// before its first act restricts the DLL search (docs/security.md, "The DLL
// search"). libssp gives the fortified functions (__memcpy_chk, ...),
// which end here when a check fails.
#include <windows.h>

#include <cstdint>

namespace {

// Ended at once, as the Windows compilers end a program whose stack cookie was
// overwritten: no handler runs and nothing unwinds through the damaged stack.
// (Written into each end below: only protected functions call __stack_chk_fail,
// which is how the build check tells that the compiler protected any.)
[[noreturn]] __attribute__((always_inline)) inline void EndAtOnce() {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_STACK_BUFFER_OVERRUN));
    __builtin_trap();
}

}  // namespace

extern "C" {

// Read by every protected function on entry and compared on return.
uintptr_t __stack_chk_guard = 0;

// A protected function's guard was overwritten. (no_icf: the compiler would
// otherwise fold the identical end below into a call of this one.)
[[noreturn]] __attribute__((no_icf)) void __stack_chk_fail() { EndAtOnce(); }

// A fortified function's check failed: a copy would have overrun its buffer.
[[noreturn]] __attribute__((no_icf)) void __chk_fail() { EndAtOnce(); }

}  // extern "C"

namespace {

uint64_t Mixed(uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    return value ^ (value >> 33);
}

// Before every other constructor, before main. Made as the Windows compilers
// make their stack cookie (time, counters, ids, addresses that ASLR moves):
// nothing here may load a DLL, since the DLL search is not restricted yet.
// Not protected itself: it changes the value its own check would compare.
__attribute__((constructor(101), no_stack_protector)) void SetStackGuard() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t value = Mixed((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    value = Mixed(value ^ static_cast<uint64_t>(counter.QuadPart));
    value = Mixed(value ^ __builtin_ia32_rdtsc());
    value = Mixed(value ^ ((static_cast<uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId()));
    value = Mixed(value ^ reinterpret_cast<uintptr_t>(&counter) ^ (reinterpret_cast<uintptr_t>(&time) << 16));
    value = Mixed(value ^ reinterpret_cast<uintptr_t>(&__stack_chk_guard));
    // A guard of 0 would match a stack wiped with zeros.
    __stack_chk_guard = static_cast<uintptr_t>(value) | 1;
}

}  // namespace
