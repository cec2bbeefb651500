#pragma once

#include <string>
#include <vector>

namespace store {

class Connection;

/// Copies every row of the store's tables (all but the payroll's scratch table; the late punches when the
/// source has them) from source into dest,
/// which holds the store's tables with nothing in them but the two config rows of a new store. The source
/// is read as one snapshot and dest is written in one transaction, so dest gets all of it or nothing;
/// each table's rows keep the order they were written in (holidays get new keys in their order).
/// Either side may be a file or a server. Returns the first failure's code; error gets its message.
/// With makeTables, dest is a database on a server without the store's tables, and gets them in the same
/// transaction: a copy that fails leaves the database as it was.
/// With replaceRows, dest is a whole store whose rows all give way to the source's, in the same transaction
/// (putting a backup back on a server). A row with text that is not valid UTF-8 or holds a NUL byte stops the
/// copy (SQLITE_MISMATCH), and error names its table, its place and its first value.
int copyRows(Connection& source, Connection& dest, std::string& error, bool makeTables = false,
             bool replaceRows = false);

/// The store's tables that a database on a server already holds; none in a database a store can be made in.
int storeTablesOnServer(Connection& connection, std::vector<std::string>& tables);

}
