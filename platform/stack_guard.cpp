// The stack protector's guard value and the ends of a failed check, in place of
// libssp's own: libssp makes its guard with advapi32's CryptGenRandom, an import
// Windows forwards to cryptsp.dll, which would then be loaded with the program,
// before its first act restricts the DLL search (docs/security.md, "The DLL
// search"). libssp gives the fortified functions (__memcpy_chk, ...),
// which end here when a check fails.
#include <windows.h>
#include <winternl.h>

#include <cpuid.h>

#include <cstdint>

namespace {

// Whether the system ends a program by __fastfail (Windows 8 and later): set
// once, before main. Under Wine, whose __fastfail raises an ordinary exception
// that handlers could catch, the program ends itself instead.
bool fastFail = false;

// Ended at once, as the Windows compilers end a program whose stack cookie was
// overwritten: no handler runs and nothing unwinds through the damaged stack.
// (Written into each end below: only protected functions call __stack_chk_fail,
// which is how the build check tells that the compiler protected any.)
[[noreturn]] __attribute__((always_inline)) inline void EndAtOnce() {
    // __fastfail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE): the kernel ends the
    // process with STATUS_STACK_BUFFER_OVERRUN, no code of the process's runs.
    if (fastFail) asm volatile("int $0x29" : : "c"(2) : "memory");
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

// The processor's own random numbers (RDRAND), where it has them: 0 otherwise.
__attribute__((target("rdrnd"), no_stack_protector)) uint64_t ProcessorRandom() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_RDRND)) return 0;
    uint64_t value = 0;
    for (int half = 0; half < 2; ++half) {
        unsigned int part = 0;
        // A few tries: the instruction may answer that it has no number ready.
        for (int tries = 0; tries < 10 && !__builtin_ia32_rdrand32_step(&part); ++tries) {
        }
        value = (value << 32) | part;
    }
    return value;
}

// The process cookie: a random value the kernel makes for each process, which
// no other process may read (NtQueryInformationProcess, ProcessCookie): 0 where
// the system does not give it.
__attribute__((no_stack_protector)) uint64_t ProcessCookie() {
    constexpr auto kProcessCookie = static_cast<PROCESSINFOCLASS>(36);
    ULONG cookie = 0;
    return NT_SUCCESS(NtQueryInformationProcess(GetCurrentProcess(), kProcessCookie, &cookie, sizeof cookie, nullptr))
               ? cookie
               : 0;
}

// Before every other constructor, before main. Made as the Windows compilers
// make their stack cookie (time, counters, ids, addresses that ASLR moves),
// with the process cookie and the processor's random numbers, which a local
// user who can time the run's start cannot guess: nothing here may load a
// DLL, since the DLL search is not restricted yet (ntdll and kernel32 are
// loaded with every process).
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
    value = Mixed(value ^ ProcessCookie());
    value = Mixed(value ^ ProcessorRandom());
    // PF_FASTFAIL_AVAILABLE; Wine's __fastfail is an exception like any other.
    fastFail = IsProcessorFeaturePresent(23) &&
               GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr;
    // A guard of 0 would match a stack wiped with zeros.
    __stack_chk_guard = static_cast<uintptr_t>(value) | 1;
}

}  // namespace
