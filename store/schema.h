#pragma once

#include <string>

namespace store {

/// The statements that create an empty store file: tables, indexes and the two config rows.
const char* schemaSql();

/// The same store's tables on a PostgreSQL server.
const char* serverSchemaSql();

/// The functions a kiosk's role calls on a server and the table of late punches; @SCHEMA@ stands for the
/// store's schema. See store/kiosk_role.h.
const char* kioskServerSql();

/// Creates the store's tables in a new or empty store: a file name (the file is made) or a server's
/// connection URI (an existing database, which gets all of them or, on any failure, none).
/// Returns the engine's result code; error receives the engine's message on failure.
int createSchema(const std::string& storeName, std::string& error);

}
