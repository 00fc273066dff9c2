// Where the system deletes a name at once, even while another program holds
// the file (POSIX semantics, Windows 10 1809 and later on NTFS): what its
// refusals say, and for which volumes it is no longer asked. Portable (no
// windows.h): the statuses are NTSTATUS values as numbers.
#pragma once
#include <mutex>
#include <vector>

class PosixDeletionMemory {
public:
    // What a refusal of FileDispositionInformationEx says: nothing (another
    // answer: the deletion itself went or was refused), that the system lacks
    // the class (older Windows, Wine 8), or that the volume's file system has no
    // POSIX deletion (FAT, a network share).
    enum class Refusal { None, ByTheSystem, ByTheVolume };
    static Refusal RefusalOf(long status);

    // Whether POSIX deletion is worth asking for on volume (a serial number).
    bool Offered(unsigned long volume) const;
    // Whether volume need not be known to tell: nothing refused per volume so far.
    bool AnswersWithoutVolume() const;
    // Notes what a refusal on volume said: the system's for every volume, a
    // volume's for that one only.
    void Note(unsigned long volume, long status);

private:
    mutable std::mutex mutex_;
    bool system_ = false;
    std::vector<unsigned long> volumes_;
};
