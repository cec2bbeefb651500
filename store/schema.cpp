#include "store/schema.h"

#include "store/connection.h"
#include "store/engines/engine.h"
#include "store/kiosk_role.h"

namespace store {

int createSchema(const std::string& storeName, std::string& error)
{
    Connection connection(storeName, Connection::Open::create);
    if (!connection.isOpen()) {
        error = connection.errorMessage();
        return connection.openCode();
    }
    // A file's journal mode cannot change inside a transaction.
    if (!connection.session().makesTablesInTransaction()) {
        const int rc = connection.runScript(connection.session().schema());
        if (rc != 0)
            error = connection.errorMessage();
        return rc;
    }
    // The tables and the kiosk's functions on them, all or nothing.
    Transaction transaction(connection);
    int rc = transaction.beginCode();
    if (rc == 0)
        rc = connection.runScript(connection.session().schema());
    if (rc == 0)
        rc = installKioskFunctions(connection);
    if (rc == 0)
        rc = transaction.commit();
    if (rc != 0)
        error = connection.errorMessage();
    return rc;
}

}
