// Who may change a folder, judged on the portable form of its descriptor (folder_rights.h).
#include "uninstall/folder_rights.h"

namespace {

bool IsDenial(std::uint8_t type) {
    return type == ace::kDenied || type == ace::kDeniedObject || type == ace::kDeniedCallback ||
           type == ace::kDeniedCallbackObject;
}

const char* FirstRightIn(std::uint32_t mask) {
    if (mask & (ace::kGenericAll | ace::kGenericWrite | ace::kWriteData)) return "write to it";
    if (mask & ace::kAppendData) return "add a folder to it";
    if (mask & ace::kDeleteChild) return "delete what it holds";
    if (mask & ace::kDelete) return "delete it";
    if (mask & ace::kWriteDac) return "change its rights";
    if (mask & ace::kWriteOwner) return "take ownership of it";
    return "change its attributes";
}

}  // namespace

bool OnlyAdministratorsMayChange(const FolderRights& rights, std::string& why) {
    why.clear();
    if (!rights.hasOwner) {
        why = "it has no owner";
        return false;
    }
    if (rights.owner != Account::Administration) {
        why = "its owner is " + rights.ownerName;
        return false;
    }
    if (!rights.hasDacl) {
        why = "it has no DACL, so everyone may change it";
        return false;
    }
    for (const AccessEntry& entry : rights.dacl) {
        if (IsDenial(entry.type)) continue;  // a denial takes rights away, never gives one
        if (!(entry.mask & ace::kChangeRights)) continue;
        // Every other kind of entry grants what its mask holds; only the plain
        // ones (and callback ones, laid out alike) are read for whom.
        if (entry.type != ace::kAllowed && entry.type != ace::kAllowedCallback) {
            why = "an entry of its DACL of type " + std::to_string(entry.type) + " lets someone " +
                  FirstRightIn(entry.mask);
            return false;
        }
        if (entry.account == Account::Administration) continue;
        // Passed on to what the folder will hold, for whoever creates it: no right here.
        if ((entry.flags & ace::kInheritOnly) && entry.account == Account::CreatorOwner) continue;
        why = entry.name + " may " + FirstRightIn(entry.mask);
        return false;
    }
    if (!rights.daclWhole) {
        why = "its DACL cannot be read";
        return false;
    }
    return true;
}
