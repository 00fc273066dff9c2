// A folder's listing through its handle (listing.h).
#include "platform/listing.h"

// Not declared by the SDK headers; exported by ntdll.dll since NT 3.1.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apcRoutine, PVOID apcContext,
                                               PIO_STATUS_BLOCK status, PVOID buffer, ULONG length,
                                               FILE_INFORMATION_CLASS infoClass, BOOLEAN singleEntry,
                                               PUNICODE_STRING fileName, BOOLEAN restartScan);

long SystemListingCall(HANDLE folder, PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, BOOLEAN restart) {
    return NtQueryDirectoryFile(folder, nullptr, nullptr, nullptr, status, buffer, length,
                                FileIdFullDirectoryInformation, FALSE, nullptr, restart);
}
