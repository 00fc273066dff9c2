// One run of the uninstaller at a time on the whole machine: a named mutex of
// its own, taken before the run reads anything.
#pragma once
#include <string>
#include <utility>

#include "platform/handles.h"

enum class OneRunState {
    Taken,     // this run holds the mutex (also when an ended run had left it abandoned)
    Busy,      // another run holds it and this run did not wait
    Untrusted  // no guard can be had: the name is held by an object no administrator
               // made (another owner, closed to administrators, not a mutex)
};

class OneRunLock {
public:
    OneRunLock(OneRunState state, UniqueHandle mutex, std::string why)
        : state_(state), mutex_(std::move(mutex)), why_(std::move(why)) {}
    OneRunLock(OneRunLock&&) = default;
    ~OneRunLock() { Release(); }

    OneRunState State() const { return state_; }
    const std::string& Why() const { return why_; }  // what the log says when not Taken
    // Lets the next run go; the program's exit does not run destructors.
    void Release();

private:
    OneRunState state_;
    UniqueHandle mutex_;
    std::string why_;
};

// Takes the mutex: waits for as long as another run holds it, or does not
// wait (Busy).
enum class OtherRun { WaitForIt, DoNotWait };
OneRunLock TakeOneRunLock(OtherRun otherRun);
