#pragma once

#include <string>
#include <vector>

namespace store {

class Connection;

/// The statements that give a database role what a kiosk does and no more, on a store on a server: read the
/// staff, holidays, history, open records, late punches and every setting but the password; and call the
/// store's kiosk functions (punch, check a password, store the policy level), which write for it. It writes
/// no table itself, creates nothing, and whatever else it had on the store is taken back. policyName names the
/// role's own limit on the settings; database and schema are the store's.
std::string kioskRoleSql(const std::string& role, const std::string& policyName, const std::string& database,
                         const std::string& schema);

/// Makes (or makes again) the store's kiosk functions and its table of late punches on a store on a server,
/// inside the caller's transaction. Returns the engine's result code.
int installKioskFunctions(Connection& connection);

/// Gives an existing role exactly a kiosk's rights on the store on a server, in one transaction, also a role
/// given a kiosk's rights by an earlier version. Refuses a role that is not there, a superuser, and a role
/// that owns the store's tables or has the owner's rights: no grant limits those. notes receives what only the
/// server's administrator can close (databases the role may still connect to, timeouts the owner may not set).
/// Returns the engine's result code, SQLITE_MISUSE for a refused role; error says why.
int grantKioskRole(const std::string& storeName, const std::string& role, std::string& error,
                   std::vector<std::string>* notes = nullptr);

/// How long a kiosk role's statement may run, and how long it may keep a transaction open doing nothing.
inline constexpr int kioskStatementSeconds = 6;
inline constexpr int kioskIdleSeconds = 5;
/// How long a kiosk role's transaction may be open before the next punch ends its session: the role may set
/// its own timeouts aside, this not.
inline constexpr int kioskHoldSeconds = 10;

}
