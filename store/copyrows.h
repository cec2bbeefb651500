#pragma once

#include <string>

namespace store {

class Connection;

/// Copies every row of the store's tables (all but the payroll's scratch table) from source into dest,
/// which holds the store's tables with nothing in them but the two config rows of a new store. The source
/// is read as one snapshot and dest is written in one transaction, so dest gets all of it or nothing;
/// each table's rows keep the order they were written in (holidays get new keys in their order).
/// Either side may be a file or a server. Returns the first failure's code; error gets its message.
int copyRows(Connection& source, Connection& dest, std::string& error);

}
