// The time a wait reads and spends: the system's in a run (SystemWaitClock), a
// fake one in tests. The interface is portable (no windows.h).
#pragma once
#include <cstdint>

class WaitClock {
public:
    virtual std::uint64_t NowMs() = 0;     // never goes back
    virtual void SleepMs(std::uint32_t ms) = 0;

protected:
    ~WaitClock() = default;
};

// The system's clock: milliseconds since it started, and Sleep.
WaitClock& SystemWaitClock();
