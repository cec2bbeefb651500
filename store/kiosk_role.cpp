#include "store/kiosk_role.h"

#include "store/connection.h"

#include <sqlite3.h>

#include <vector>

namespace store {

namespace {

std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}

std::string kioskRoleSql(const std::string& role, const std::string& policyName)
{
    const std::string r = quotedName(role);
    const std::string policy = quotedName(policyName);
    // A table's rights taken back take its columns' too, so a second grant leaves nothing of the first.
    return "SET LOCAL client_min_messages = warning;\n"
           "REVOKE ALL ON staff, time_io, logs_time_io, holi, config, temp FROM " + r + ";\n"
           "GRANT SELECT ON staff, time_io, logs_time_io, holi, config TO " + r + ";\n"
           // A punch holds the open record (select ... for update), which takes a right to change it.
           "GRANT UPDATE (date_in, time_in, date_out, time_out) ON time_io TO " + r + ";\n"
           "GRANT INSERT ON logs_time_io TO " + r + ";\n"
           "GRANT UPDATE (value) ON config TO " + r + ";\n"
           // Rights come by column, not by row: a row policy refuses (with an error) the role's change of any other setting.
           "ALTER TABLE config ENABLE ROW LEVEL SECURITY;\n"
           "DROP POLICY IF EXISTS every_role ON config;\n"
           "CREATE POLICY every_role ON config USING (true) WITH CHECK (true);\n"
           "DROP POLICY IF EXISTS " + policy + " ON config;\n"
           "CREATE POLICY " + policy + " ON config AS RESTRICTIVE FOR UPDATE TO " + r
           + " USING (true) WITH CHECK (key = 'syspolicy');\n";
}

int grantKioskRole(const std::string& storeName, const std::string& role, std::string& error)
{
    if (!isServerName(storeName)) {
        error = "a store file has no database roles; kiosk roles are for a store on a PostgreSQL server";
        return SQLITE_MISUSE;
    }
    Connection connection(storeName);
    if (!connection.isOpen()) {
        error = connection.errorMessage();
        return connection.openCode();
    }
    Transaction transaction(connection);
    if (transaction.beginCode() != SQLITE_OK) {
        error = connection.errorMessage();
        return transaction.beginCode();
    }
    std::vector<std::string> owner;
    int rc = connection.run("select tableowner from pg_tables where schemaname = current_schema()"
                            " and tablename = 'staff'",
                            {}, &owner);
    if (rc == SQLITE_OK && owner.empty()) {
        error = "the database holds no store (no table staff)";
        return SQLITE_MISUSE;
    }
    std::vector<std::string> found;
    if (rc == SQLITE_OK)
        rc = connection.run("select oid, rolsuper, pg_has_role(rolname, ?, 'MEMBER') from pg_roles where rolname = ?",
                            {owner[0], role}, &found);
    if (rc != SQLITE_OK) {
        error = connection.errorMessage();
        return rc;
    }
    if (found.empty()) {
        error = "there is no role " + role + " on the server; create it first (CREATE ROLE " + quotedName(role)
                + " LOGIN)";
        return SQLITE_MISUSE;
    }
    if (found[1] == "t") {
        error = role + " is a superuser, which no grant limits; give the kiosks a role of their own";
        return SQLITE_MISUSE;
    }
    if (found[2] == "t") {
        error = role + " owns the store's tables or has their owner's rights, which no grant limits; give the"
                       " kiosks a role of their own";
        return SQLITE_MISUSE;
    }
    // Named by the role's number: a name that long could be cut, and two roles' limits would share one.
    rc = connection.runScript(kioskRoleSql(role, "kiosk_" + found[0]));
    if (rc == SQLITE_OK)
        rc = transaction.commit();
    if (rc != SQLITE_OK)
        error = connection.errorMessage();
    return rc;
}

}
