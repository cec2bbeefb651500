#include "store/schema.h"

#include "store/connection.h"
#include "store/engines/engine.h"

namespace store {

int createSchema(const std::string& storeName, std::string& error)
{
    Connection connection(storeName, Connection::Open::create);
    if (!connection.isOpen()) {
        error = connection.errorMessage();
        return connection.openCode();
    }
    const int rc = connection.runScript(connection.session().schema());
    if (rc != 0)
        error = connection.errorMessage();
    return rc;
}

}
