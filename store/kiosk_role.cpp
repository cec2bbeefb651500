/*
 * Prepares a PostgreSQL store so that a kiosk's database role can read a few tables and otherwise
 * act through the kiosk functions. The granting routine checks the store and the role, installs
 * the functions, runs the generated grants and then asks the server what the role can still do.
 * All of this shares one connection and one transaction, and a refusal or failure returns before
 * the commit. Steps that need a server administrator come back as notes rather than errors.
 */
#include "store/kiosk_role.h"

#include "store/connection.h"
#include "store/schema.h"

#include <sqlite3.h>

#include <vector>

namespace store {

namespace {

// Makes one SQL identifier of any name, keeping its case and its spaces. An inner quote is
// doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}

// Only builds the text; the caller runs it inside a transaction, which SET LOCAL needs to have an
// effect. Each policy is dropped before it is created, so the script can be run again. Both
// policies are needed: once row security is on, the permissive every_role lets rows through, and
// the restrictive one then takes the adminpw row away from this role alone. The kiosk functions
// must exist before their EXECUTE grant.
std::string kioskRoleSql(const std::string& role, const std::string& policyName, const std::string& database,
                         const std::string& schema)
{
    const std::string r = quotedName(role);
    const std::string policy = quotedName(policyName);
    const std::string db = quotedName(database);
    const std::string sc = quotedName(schema);
    // A table's rights taken back take its columns' too, so a second grant leaves nothing of the first
    // (an earlier version's included: it let the role change open records, add history and store settings).
    return "SET LOCAL client_min_messages = warning;\n"
           "REVOKE ALL ON staff, time_io, logs_time_io, holi, config, temp, late_punches FROM " + r + ";\n"
           "GRANT SELECT ON staff, time_io, logs_time_io, holi, config, late_punches TO " + r + ";\n"
           // Rights come by column, not by row: a row policy hides the password's hash from the role.
           "ALTER TABLE config ENABLE ROW LEVEL SECURITY;\n"
           "DROP POLICY IF EXISTS every_role ON config;\n"
           "CREATE POLICY every_role ON config USING (true) WITH CHECK (true);\n"
           "DROP POLICY IF EXISTS " + policy + " ON config;\n"
           "CREATE POLICY " + policy + " ON config AS RESTRICTIVE FOR SELECT TO " + r
           + " USING (key <> 'adminpw');\n"
           "GRANT EXECUTE ON FUNCTION kiosk_punch(text, boolean, text, text, text), kiosk_password_setting(),"
           " kiosk_password_matches(text), kiosk_set_policy(text) TO " + r + ";\n"
           // Nothing of its own: no table or function in the store's schema, no schema, nothing temporary.
           "REVOKE CREATE ON SCHEMA " + sc + " FROM PUBLIC, " + r + ";\n"
           "GRANT USAGE ON SCHEMA " + sc + " TO " + r + ";\n"
           "REVOKE CREATE, TEMPORARY ON DATABASE " + db + " FROM PUBLIC, " + r + ";\n"
           "GRANT CONNECT ON DATABASE " + db + " TO " + r + ";\n";
}

// Fills the schema, the hold time and the owner into the function script, then runs it on the
// caller's connection and so within the caller's transaction. Returns the result code and leaves
// it to the caller to fetch the message.
int installKioskFunctions(Connection& connection)
{
    std::vector<std::string> found;
    int rc = connection.run("select current_schema(), (select tableowner from pg_tables where schemaname ="
                            " current_schema() and tablename = 'staff')",
                            {}, &found);
    if (rc != SQLITE_OK)
        return rc;
    // The select has no FROM, so it gives one row of two values even when there is no table staff.
    // The schema is required; an empty owner only skips the ownership changes below.
    if (found.size() != 2 || found[0].empty())
        return SQLITE_ERROR;
    std::string sql = kioskServerSql();
    const std::string placeholder = "@SCHEMA@";
    const std::string schema = quotedName(found[0]);
    // The schema goes in as a quoted identifier, while the hold time below goes in as a bare
    // number.
    for (size_t at; (at = sql.find(placeholder)) != std::string::npos;)
        sql.replace(at, placeholder.size(), schema);
    const std::string hold = "@HOLD@";
    for (size_t at; (at = sql.find(hold)) != std::string::npos;)
        sql.replace(at, hold.size(), std::to_string(kioskHoldSeconds));
    // Owned by the tables' owner whoever makes them (a superuser too): they act with its rights, no more.
    if (!found[1].empty()) {
        // PostgreSQL tells functions apart by name and argument types, so these signatures must
        // match the ones the script creates.
        const std::string owner = quotedName(found[1]);
        sql += "ALTER TABLE late_punches OWNER TO " + owner + ";\n";
        for (const char* function : {"store_instants(text, text, text)", "kiosk_punch(text, boolean, text, text, text)",
                                     "kiosk_password_setting()", "kiosk_password_matches(text)",
                                     "kiosk_set_policy(text)"})
            sql += std::string("ALTER FUNCTION ") + function + " OWNER TO " + owner + ";\n";
    }
    return connection.runScript(sql);
}

// Returns SQLITE_OK once the grant is committed. On a refusal it returns SQLITE_MISUSE, on a
// failure the code of the failed step, and sets error in both cases. notes may be null, and may
// already hold an entry when a later step fails.
int grantKioskRole(const std::string& storeName, const std::string& role, std::string& error,
                   std::vector<std::string>* notes)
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
    // Receives the row's values in order: the tables' owner, the database, the schema.
    std::vector<std::string> owner;
    int rc = connection.run("select tableowner, current_database(), current_schema() from pg_tables"
                            " where schemaname = current_schema() and tablename = 'staff'",
                            {}, &owner);
    // An empty answer means a missing store only if the query itself ran; a failed query falls
    // through to the common check further down.
    if (rc == SQLITE_OK && owner.empty()) {
        error = "the database holds no store (no table staff)";
        return SQLITE_MISUSE;
    }
    // Receives the role's number, whether it is a superuser, whether it is a member of the owner's
    // role, and whether the owner is a member of it. The last two look alike but point in opposite
    // directions.
    std::vector<std::string> found;
    if (rc == SQLITE_OK)
        rc = connection.run("select oid, rolsuper, pg_has_role(rolname, ?1::name, 'MEMBER'), pg_has_role(?1::name, rolname,"
                            " 'MEMBER') from pg_roles where rolname = ?2::name",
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
    // Tested before membership, because the server reports a superuser as a member of every role
    // and the other message would then mislead.
    if (found[1] == "t") {
        error = role + " is a superuser, which no grant limits; give the kiosks a role of their own";
        return SQLITE_MISUSE;
    }
    if (found[2] == "t") {
        error = role + " owns the store's tables or has their owner's rights, which no grant limits; give the"
                       " kiosks a role of their own";
        return SQLITE_MISUSE;
    }
    const std::string& database = owner[1];
    const std::string& schema = owner[2];
    // The functions come first, since the role's script grants EXECUTE on them. A role with number
    // 16400 gets the policy kiosk_16400.
    rc = installKioskFunctions(connection);
    // Named by the role's number: a name that long could be cut, and two roles' limits would share one.
    if (rc == SQLITE_OK)
        rc = connection.runScript(kioskRoleSql(role, "kiosk_" + found[0], database, schema));
    if (rc != SQLITE_OK) {
        error = connection.errorMessage();
        return rc;
    }

    // A session that stops half way holds the employees' records it punched: the server ends it soon, and the
    // next punch ends one that set its timeouts aside, which takes the owner's membership in the role. Only a
    // role with CREATEROLE may set another role's defaults or give it away; without it the server's
    // administrator must.
    const std::string timeouts = "ALTER ROLE " + quotedName(role) + " IN DATABASE " + quotedName(database)
                                 + " SET statement_timeout = '" + std::to_string(kioskStatementSeconds) + "s';\n"
                                 + "ALTER ROLE " + quotedName(role) + " IN DATABASE " + quotedName(database)
                                 + " SET idle_in_transaction_session_timeout = '" + std::to_string(kioskIdleSeconds)
                                 + "s';\n"
                                 + (found[3] == "t" ? std::string()
                                                    : "GRANT " + quotedName(role) + " TO " + quotedName(owner[0]) + ";\n");
    // In PostgreSQL one failed statement blocks the rest of the transaction. The savepoint
    // confines that to the timeouts and the membership, so the grants made above survive when the
    // owner may not set them.
    rc = connection.run("SAVEPOINT timeouts");
    if (rc == SQLITE_OK) {
        if (connection.runScript(timeouts) == SQLITE_OK) {
            rc = connection.run("RELEASE timeouts");
        } else {
            // rc now tells whether the rollback worked, not that the timeouts failed, so a
            // successful rollback lets the grant go on. The three settings stand or fall together,
            // and the note gives the administrator the whole script without its last line break.
            rc = connection.run("ROLLBACK TO timeouts");
            if (notes != nullptr)
                notes->push_back("the store's owner may not set another role's timeouts or make itself a member"
                                 " of it; the server's administrator should run:\n"
                                 + timeouts.substr(0, timeouts.size() - 1));
        }
    }
    if (rc != SQLITE_OK) {
        error = connection.errorMessage();
        return rc;
    }

    // What the role could still do through PUBLIC or a role it belongs to, which this grant cannot take back.
    std::vector<std::string> left;
    // Asks for effective rights, inside the same transaction, so the grants just made are counted
    // along with what comes through PUBLIC or other roles. A REVOKE can take nothing back and
    // merely warn, which is why the outcome is tested. The first part pairs seven tables with six
    // rights and returns a line such as "staff INSERT" for each one held. The password's row is
    // listed if the role can read config and its own policy is absent.
    rc = connection.run(
        "select t || ' ' || p from unnest(array['staff', 'time_io', 'logs_time_io', 'holi', 'config', 'temp',"
        " 'late_punches']) t, unnest(array['INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) p"
        " where has_table_privilege(?1::name, t, p)"
        " union all select 'TEMPORARY' where has_database_privilege(?1::name, current_database(), 'TEMPORARY')"
        " union all select 'CREATE' where has_database_privilege(?1::name, current_database(), 'CREATE')"
        " union all select 'CREATE IN SCHEMA' where has_schema_privilege(?1::name, current_schema(), 'CREATE')"
        " union all select 'adminpw' from config where key = 'adminpw' and has_table_privilege(?1::name, 'config', 'SELECT')"
        " and not exists (select 1 from pg_policy where polrelid = 'config'::regclass and polname = ?2::name)",
        {role, "kiosk_" + found[0]}, &left);
    if (rc != SQLITE_OK) {
        error = connection.errorMessage();
        return rc;
    }
    // One remaining right is enough to refuse, and returning here leaves the new grants
    // uncommitted.
    if (!left.empty()) {
        std::string rights;
        for (const std::string& right : left)
            rights += (rights.empty() ? "" : ", ") + right;
        error = role + " would still have rights this grant cannot take back (" + rights
                + "), through PUBLIC or a role it belongs to; the owner of the database and its schema, or the"
                  " server's administrator, must revoke them";
        return SQLITE_MISUSE;
    }

    // Rights in other databases lie outside this grant, so being able to connect to them gives a
    // note and does not stop the commit.
    std::vector<std::string> others;
    rc = connection.run("select datname from pg_database where datallowconn and datname <> current_database()"
                        " and has_database_privilege(?::name, oid, 'CONNECT') order by datname",
                        {role}, &others);
    if (rc != SQLITE_OK) {
        error = connection.errorMessage();
        return rc;
    }
    rc = transaction.commit();
    if (rc != SQLITE_OK) {
        error = connection.errorMessage();
        return rc;
    }
    // Added only after the commit has succeeded. The names are quoted and joined by commas, so the
    // list fits the suggested REVOKE as it stands.
    if (!others.empty() && notes != nullptr) {
        std::string names;
        for (const std::string& name : others)
            names += (names.empty() ? "" : ", ") + quotedName(name);
        notes->push_back(role + " may still connect to the databases " + names
                         + " (CONNECT is granted to PUBLIC); only the server's administrator can close them: a"
                           " pg_hba.conf line that lets " + role + " into this database alone, or REVOKE CONNECT ON"
                           " DATABASE " + names + " FROM PUBLIC");
    }
    return SQLITE_OK;
}

}
