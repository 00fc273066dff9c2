// The system's clock (clock.h).
#include "platform/clock.h"

#include <windows.h>

namespace {

class SystemClock final : public WaitClock {
public:
    std::uint64_t NowMs() override { return GetTickCount64(); }
    void SleepMs(std::uint32_t ms) override { Sleep(ms); }
};

}  // namespace

WaitClock& SystemWaitClock() {
    // Constructed on the first call and kept until the process ends, so the returned reference
    // outlives each caller's wait.
    static SystemClock clock;
    return clock;
}
