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

/// The engine's structural check, read through a memory map: only for a file of this process's own that
/// nobody else writes or shortens meanwhile. One line per problem, or "ok".
int quickCheck(Connection& connection, std::vector<std::string>& lines);

/// The engine's full integrity check: one line per problem, or "ok" (a server keeps its own files sound).
int integrityCheck(Connection& connection, std::vector<std::string>& lines);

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
