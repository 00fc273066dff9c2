// What the system's refusals of POSIX deletion say, remembered per volume (posix_deletion.h).
#include "platform/posix_deletion.h"

#include <algorithm>

// On Windows a failing status is a negative 32-bit long; the cast lets it match the unsigned
// constants. It touches no member, so Note can call it while holding the lock.
PosixDeletionMemory::Refusal PosixDeletionMemory::RefusalOf(long status) {
    switch (static_cast<unsigned long>(status)) {
        case 0xC0000002UL:  // STATUS_NOT_IMPLEMENTED (Wine 8)
        case 0xC0000003UL:  // STATUS_INVALID_INFO_CLASS (Windows before 10 1709)
            return Refusal::ByTheSystem;
        case 0xC000000DUL:  // STATUS_INVALID_PARAMETER (FAT, or the flag before 1809)
        case 0xC0000010UL:  // STATUS_INVALID_DEVICE_REQUEST
        case 0xC00000BBUL:  // STATUS_NOT_SUPPORTED
            return Refusal::ByTheVolume;
        // Success and refusals such as access denied land here, so one file that cannot be deleted
        // does not rule out its volume.
        default: return Refusal::None;
    }
}

bool PosixDeletionMemory::Offered(unsigned long volume) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !system_ && std::find(volumes_.begin(), volumes_.end(), volume) == volumes_.end();
}

bool PosixDeletionMemory::AnswersWithoutVolume() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // After a system refusal Offered is false for every volume, and with nothing noted it is true
    // for every one; only a filled list makes the serial number matter.
    return system_ || volumes_.empty();
}

void PosixDeletionMemory::Note(unsigned long volume, long status) {
    const std::lock_guard<std::mutex> lock(mutex_);
    switch (RefusalOf(status)) {
        case Refusal::ByTheSystem: system_ = true; break;
        case Refusal::ByTheVolume:
            if (std::find(volumes_.begin(), volumes_.end(), volume) == volumes_.end()) volumes_.push_back(volume);
            break;
        case Refusal::None: break;
    }
}
