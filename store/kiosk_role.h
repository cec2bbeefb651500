#pragma once

#include <string>

namespace store {

/// The statements that give a database role what a kiosk does and no more, on a store on a server: read
/// the staff, holidays, settings and history; read open records and change their dates and times; add
/// history rows; change the policy level and no other setting. Whatever else the role had on the store's
/// tables is taken back. policyName names the role's own limit on the settings.
std::string kioskRoleSql(const std::string& role, const std::string& policyName);

/// Gives an existing role exactly a kiosk's rights on the store on a server, in one transaction. Refuses a
/// role that is not there, a superuser, and a role that owns the store's tables or has the owner's rights:
/// no grant limits those. Returns the engine's result code, SQLITE_MISUSE for a refused role; error says why.
int grantKioskRole(const std::string& storeName, const std::string& role, std::string& error);

}
