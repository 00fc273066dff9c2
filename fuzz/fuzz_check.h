// Shared by the fuzz targets: a property that must hold for every input.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A violation aborts, so libFuzzer keeps the input as a finding.
#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "property violated: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

inline std::string BytesOf(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input, read a byte at a time (zeros once it is used up), for the targets
// that build structured values from it.
struct FuzzInput {
    const uint8_t* data;
    size_t size;
    uint8_t Next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};
