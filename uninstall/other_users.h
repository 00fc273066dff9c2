// The Start-menu group and the desktop shortcuts of every other user of the
// machine: a run as the system account, or elevated as another administrator,
// has an HKCU that is not the user's who has the product.
#pragma once
#include <string>
#include <vector>

class RunLog;
class Removals;

// For every user profile of the machine but the run's own (the profiles of
// ProfileList, the service profiles aside): reads the user's "Programs" and
// "Desktop" shell folders from the user's loaded hive, or else from the
// profile's NTUSER.DAT loaded for the moment, and removes <Programs>\groupName
// and each of shortcuts on the Desktop. Another user's registry and folders are
// that user's to change: a value that is not a plain absolute path, or a folder
// outside the profile or reached through a link, skips that user; nothing is
// ever scheduled for a restart; a profile that cannot be read is skipped. The
// log names each profile by its SID; its outcome is among removals.
void RemoveOtherUsersTraces(const std::string& groupName, const std::vector<std::string>& shortcuts,
                            RunLog& log, Removals& removals);
