#pragma once

#include <string>

namespace store {

/// The file in a program's working folder that names a PostgreSQL server to use instead of "staff.db".
inline constexpr const char* storeConfName = "store.conf";

/// The store the programs of a folder use: the connection URI in its "store.conf", or else "staff.db".
/// When store.conf cannot be used, problem says why and names the file; no password is ever in it.
struct StoreChoice
{
    std::string name;
    std::string problem;
};

/// Reads folder's store.conf: lines of nothing but blanks and lines that begin with # are skipped, and
/// exactly one line must be left, a postgresql:// URI. A URI that holds a password is refused while the
/// file can be read by its group or by others (the password belongs in libpq's password file).
/// With no store.conf the choice is storeFileName, relative as the programs have always named it.
StoreChoice chooseStore(const std::string& folder = ".");

#if defined(_WIN32)
/// The store.conf rule on Windows, for a security descriptor written as SDDL: true when its ACL lets
/// anybody but the owner, the system and the administrators read (an unreadable one counts as readable).
bool securityLetsOthersRead(const std::wstring& sddl);
#endif

/// A store's name as people may see it in messages, logs and error boxes: a connection URI without its
/// passwords (in the user part, or a password or sslpassword parameter); a file name as it is.
std::string forPeople(const std::string& storeName);

/// True when the URI holds a password that forPeople leaves out.
bool holdsPassword(const std::string& uri);

/// The store this program uses, chosen once at start-up before any other thread runs; storeFileName
/// until then.
const std::string& programStore();
void useProgramStore(const std::string& storeName);

}
