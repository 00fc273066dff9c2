// A small program for the test of the build check (pe_check_test.py), built in
// several forms: random bytes from advapi32 imported as its build chooses, and
// a copy whose length is known only at run time into a buffer of a known size,
// which a fortified build checks (__memcpy_chk). Never run by the check.
#include <windows.h>
#include <wincrypt.h>

#include <cstring>

namespace {

#if defined(PROBE_IMPORTS_RTLGENRANDOM)
extern "C" BOOLEAN NTAPI SystemFunction036(PVOID buffer, ULONG length);
bool Random(unsigned char* bytes, ULONG length) { return SystemFunction036(bytes, length); }
#elif defined(PROBE_IMPORTS_CRYPTOAPI)
bool Random(unsigned char* bytes, ULONG length) {
    HCRYPTPROV provider;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
    const bool made = CryptGenRandom(provider, length, bytes);
    CryptReleaseContext(provider, 0);
    return made;
}
#else
bool Random(unsigned char* bytes, ULONG length) {
    using RtlGenRandomCall = BOOLEAN(WINAPI*)(PVOID, ULONG);
    const auto generate = reinterpret_cast<RtlGenRandomCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "SystemFunction036")));
    return generate && generate(bytes, length);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    unsigned char bytes[16] = {};
    if (argc > 1) std::memcpy(bytes, argv[1], std::strlen(argv[1]));
    return Random(bytes, sizeof bytes) ? bytes[0] & 1 : 2;
}
