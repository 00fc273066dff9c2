// The Start-menu group and the desktop shortcuts of every other user of the
// machine: a run as the system account, or elevated as another administrator,
// has an HKCU that is not the user's who has the product.
#pragma once
#include <string>
#include <vector>

class RunLog;
class Removals;

// The environment variable that, under Wine only, names an event a run sets
// once it has loaded another user's hive, and then waits to be ended: the
// tests' way to end a run while a hive is loaded. Never read on Windows.
inline constexpr char kHoldHiveVariable[] = "UNINST_TEST_HOLD_HIVE";

// For every user profile of the machine but the run's own (the profiles of
// ProfileList, the service profiles aside): reads the user's "Programs" and
// "Desktop" shell folders from the user's loaded hive, or else from the
// profile's NTUSER.DAT loaded for the run alone (under a name of the run's own
// for the moment where the system cannot: a hive of that name that an ended
// run left loaded is unloaded first), and removes <Programs>\groupName
// and each of shortcuts on the Desktop. Another user's registry and folders are
// that user's to change: a value that is not a plain absolute path, or a folder
// outside the profile or reached through a link, skips that user; nothing is
// ever scheduled for a restart; a profile that cannot be read is skipped. The
// log names each profile by its SID; its outcome is among removals.
void RemoveOtherUsersTraces(const std::string& groupName, const std::vector<std::string>& shortcuts,
                            RunLog& log, Removals& removals);
