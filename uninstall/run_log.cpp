// The run's log text and its step timer (run_log.h).
#include "uninstall/run_log.h"

StepTimer::~StepTimer() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    log_.Line("time: " + step_ + ": " + std::to_string(elapsed.count()) + " ms");
}
