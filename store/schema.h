#pragma once

#include <string>

namespace store {

/// The statements that create an empty store: tables, indexes and the two config rows.
const char* schemaSql();

/// Creates the store's tables in fileName (which must be a new or empty database).
/// Returns the engine's result code; error receives the engine's message on failure.
int createSchema(const std::string& fileName, std::string& error);

}
