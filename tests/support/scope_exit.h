// A clean-up that runs when the scope ends, however it ends: a failed ASSERT_*
// returns from the test at once and an exception leaves it, and either skips a
// clean-up written after it. Declared before the step whose traces it removes:
//   const ScopeExit removeValue([] { RegDeleteKeyValueA(...); });
#pragma once
#include <utility>

template <typename Cleanup>
class ScopeExit {
public:
    explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    ~ScopeExit() { cleanup_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Cleanup cleanup_;
};
