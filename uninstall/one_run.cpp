// One run at a time: the machine-wide mutex and whether it can be trusted (one_run.h).
#include "uninstall/one_run.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

namespace {

// The mutex's name. Only administrators and the system may open it.
const char kOneRunMutexName[] = "Global\\Tolvane8.Uninstall.OneRun";

// Owned by the administrators, opened by nobody else: an unelevated program
// can neither take nor wait on the mutex of a real run.
const char kMutexSecurity[] = "O:BAD:(A;;GA;;;SY)(A;;GA;;;BA)";

// Anyone may create a "Global\" object first. A real run's mutex is owned by
// the administrators (or the system); one owned by anybody else was planted.
bool MadeByAnAdministrator(HANDLE mutex) {
    PSID owner = nullptr;
    UniqueLocal descriptor;  // what owner points into
    if (GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, descriptor.put()) != ERROR_SUCCESS)
        return false;
    return owner && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                     IsWellKnownSid(owner, WinLocalSystemSid));
}

OneRunLock Untrusted(const std::string& why) {
    return OneRunLock(OneRunState::Untrusted, UniqueHandle(),
                      std::string("the one-run mutex ") + kOneRunMutexName + " " + why);
}

}  // namespace

void OneRunLock::Release() {
    if (state_ == OneRunState::Taken && mutex_) ReleaseMutex(mutex_.get());
    mutex_.reset();
}

OneRunLock TakeOneRunLock(OtherRun otherRun) {
    UniqueLocal descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kMutexSecurity, SDDL_REVISION_1, descriptor.put(),
                                                              nullptr))
        return Untrusted("cannot be made (Windows error " + std::to_string(GetLastError()) + ")");
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.get(), FALSE};
    UniqueHandle mutex(CreateMutexA(&attributes, FALSE, kOneRunMutexName));
    if (!mutex) {
        const DWORD error = GetLastError();
        // An object of that name exists that administrators may not open.
        if (error == ERROR_ACCESS_DENIED)
            return Untrusted("exists and administrators may not open it: another program made it");
        return Untrusted("cannot be made (Windows error " + std::to_string(error) + ")");
    }
    if (!MadeByAnAdministrator(mutex.get()))
        return Untrusted("was made by a program that is not an administrator's");
    // An abandoned mutex (its run ended while holding it) is ours like a free one.
    const DWORD waited = WaitForSingleObject(mutex.get(), otherRun == OtherRun::WaitForIt ? INFINITE : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        return OneRunLock(OneRunState::Taken, std::move(mutex), "");
    if (waited == WAIT_TIMEOUT)
        return OneRunLock(OneRunState::Busy, UniqueHandle(),
                          "another run of the uninstaller is in progress; nothing was done");
    return Untrusted("cannot be waited on (Windows error " + std::to_string(GetLastError()) + ")");
}
