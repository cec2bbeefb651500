#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace store {

class Connection;

/// True when the file opens as a store with the administrator setting in it; code receives the read's result.
bool isStore(const std::string& fileName, int& code);

/// Folds the WAL into the store file and empties it, so the file alone holds the store; blocked is true
/// when a reader kept part of the WAL. The engine's result code.
int checkpoint(const std::string& fileName, bool& blocked);

/// Where a copy of a store stopped, with the engine's code and its words.
struct CopyOutcome
{
    enum class Step { done, openSource, openCopy, start, locked, copy };
    Step step = Step::done;
    int code = 0;
    std::string message;
};

/// Copies every page of the store source as one snapshot into the empty file dest, waiting up to patience
/// for a store that a program keeps locked against readers.
CopyOutcome copyStore(const std::string& source, const std::string& dest, std::chrono::seconds patience);

/// The engine's full integrity check of a store file, every index entry matched with its row: one line per
/// problem, or "ok". The connection gets a page cache as large as the file (up to fullCheckCacheBytes), so
/// each page is read from the disk once and the index look-ups find it in memory.
int integrityCheck(Connection& connection, std::vector<std::string>& lines);

/// The most memory the full check's page cache takes; a larger store is checked with that much.
constexpr long long fullCheckCacheBytes = 4LL << 30;

/// Puts every page of the store file source into the open store dest, replacing all it held, in one
/// transaction of dest's: every connection to dest sees the whole change at its next read, or none of it.
/// Waits up to patience for dest's other writers. dest keeps its file, and so its owner, group and mode.
CopyOutcome restoreStore(Connection& source, Connection& dest, std::chrono::seconds patience);

/// One label per cell that is not text the store keeps (not valid UTF-8, or holding a NUL byte):
/// its table, its row (the employee's ID where the row has one) and its column.
int uncleanCells(Connection& connection, std::vector<std::string>& labels);

/// The names of the triggers in a store file: the store has none of its own, and one runs unseen on writes.
int triggersOf(Connection& connection, std::vector<std::string>& names);

/// One label per holiday whose date is no real month and day (MM-DD).
int impossibleHolidays(Connection& connection, std::vector<std::string>& labels);

/// True in has when the store holds a table of that name; the catalog is asked, so a missing one ends nothing.
int hasTable(Connection& connection, const std::string& name, bool& has);

/// The first read of a check: it fails on a file that is no database.
int readTableList(Connection& connection);

/// How many employees and history rows the store holds, as the engine writes the numbers.
int countRows(Connection& connection, std::string& employees, std::string& historyRows);

/// A table the programs need, with its columns in their order.
struct TableShape
{
    const char* name;
    std::vector<std::string> columns;
};
const std::vector<TableShape>& tableShapes();

/// The columns of a table in their order; none when it is missing.
int tableColumns(Connection& connection, const std::string& table, std::vector<std::string>& columns);

/// How many config rows have the key.
int settingRows(Connection& connection, const std::string& key, std::string& count);

/// A store-wide rule that the schema cannot keep by itself.
enum class Rule { employeeHasOpenRecord, oneOpenRecordEach, openRecordHasEmployee, signOutHasSignIn };

/// The tables a rule's check reads: it cannot run while one of them is missing or malformed.
std::vector<std::string> tablesRead(Rule rule);

/// One label per row that breaks the rule, in a stable order.
int ruleBreaches(Connection& connection, Rule rule, std::vector<std::string>& labels);

/// History rows whose sign-out comes before their sign-in in real time, as the payroll reads them (the
/// clock was set back between the two); the payroll pays them nothing. One label per row.
int signOutsBeforeSignIns(Connection& connection, std::vector<std::string>& labels);

}
