#pragma once

#include "domain/CSV.h"
#include "store/db.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The console's texts and decisions that need no window: searches, export names, and what it says
/// when the store refuses or fails a write.
namespace admintext {

/// Which search the Search page runs; the ID wins over the department.
enum class SearchCase { byId, deptStaff, deptDateIn, deptDateOut, none };

/// Picks the search from the ID field, the department field and the radio box's selected text.
SearchCase chooseSearch(const std::string& id, const std::string& dept, const std::string& dateChoice);

/// Cells per result row of a search case: 3 for staff rows, 8 for staff with their open record.
std::size_t cellsPerRow(SearchCase searchCase);

/// One file of Export List: the path prefix extended by its ending, and the table it holds.
struct ExportFile
{
    std::string path;
    SQLiteDB::Table table;
    std::string what; // the table in plain words
};

/// The three export files for a chosen path, which is a prefix and not a file name of its own.
std::vector<ExportFile> exportFiles(const std::string& prefix);

/// Export List could not write this file (the folder is read-only, the disk is full).
std::string exportNotWritten(const std::string& path);
/// Export List could not read this table from the store, so its file was not written.
std::string exportNotRead(const ExportFile& file, int resultCode);
/// One box for every file of an export that went wrong, one line each.
std::string exportFailureMessage(const std::vector<std::string>& problems);

/// A store result code in plain words ("the disk is full"); empty for success.
std::string storeFailureReason(int resultCode);

/// Said at the password gate when the store could not be read, naming the folder it was looked in, or the
/// server (without its password) and the store.conf that names it.
std::string unreadableStoreMessage(const std::string& folder);

/// Add Staff was refused or failed.
std::string addStaffRefusal(const std::string& id, int resultCode);

/// Add Staff or Update cannot take the text: which field holds what the store refuses; empty when all are clean.
std::string uncleanFieldsMessage(const std::string& head, const std::vector<std::pair<std::string, std::string>>& fields);

/// Update was refused or failed: oldId is the key from the ID field, newId the ID from the table.
/// Empty when there is nothing to say: success, or a key that names nobody (a silent no-op).
std::string updateStaffRefusal(const std::string& oldId, const std::string& newId, int resultCode);

/// The three list commands of the File menu.
enum class MassCommand { importStaff, deleteStaff, importHolidays };

/// Why a row of a list file is not taken.
enum class RowFault { unclosedQuote, fieldCount, emptyId, notAMonthDay, notCleanText };

/// A row of a list file that is not taken: the line it starts on and its first value.
struct BadRow
{
    std::size_t line;
    std::string first;
    RowFault fault;
    std::size_t lastLine = 0; // later than line for a record whose quoted value holds line ends
};

/// The rows of a list file sorted for its command: the values of the sound rows one after the other,
/// as the store's mass operations take them, and the rows refused.
struct ListRows
{
    std::vector<std::string> cells;
    std::size_t items = 0;
    std::vector<BadRow> bad;
    std::size_t headerLine = 0; // the line of a header row that was skipped; 0 for none
};

/// Values per row of each list command's file: 3 for staff, 1 for IDs, 2 for holidays.
std::size_t valuesPerRow(MassCommand command);

/// Takes a row only with exactly the values of its command, a closed quote, a non-empty ID, values of
/// valid UTF-8 without NUL and, for a holiday, a real month and day; a row with more or fewer values would
/// shift every later one.
ListRows sortRows(MassCommand command, const std::vector<CSV::Record>& records);

/// The layout of a list file as the importers take it: that of its last record of one to three values,
/// blank lines and a line whose quote is never closed left out; CSV::noLayout when there is none.
int listLayout(const std::vector<CSV::Record>& records);

/// True when the values are the column names of the command's file, in any of the wordings the README
/// lists, whatever their case and blanks: "ID, Name, Dept" or "Employee ID, Name, Department" for staff.
bool isHeaderRow(MassCommand command, const std::vector<std::string>& values);

/// After a list command: how many of how many rows were not done, with the first few of them (the
/// refused rows of the file by line, then the items the store refused) and the rule each broke;
/// empty when nothing was refused.
std::string massRefusalMessage(MassCommand command, const std::vector<std::string>& refused, std::size_t total,
                               int resultCode, const std::vector<BadRow>& bad = {});

/// What a list command did, said after every run: how many items went in (or were deleted), the header
/// row it skipped, then what was refused (massRefusalMessage's text).
std::string massSummary(MassCommand command, std::size_t done, std::size_t headerLine,
                        const std::string& refusal = "");

/// A one-line "X was not done: why." for the maintenance and holiday commands.
std::string notDoneMessage(const std::string& what, int resultCode);

/// Generate Report could not compute the payroll: its figures are too large, or the store failed.
std::string payrollNotComputedMessage(int resultCode);

/// A rate or hours field of the Payroll page as the payroll takes it: the text as typed when it is a decimal
/// number, else the text with its one comma made a decimal point when that cannot mean a thousands separator
/// (not exactly three digits after it, or a locale that writes a decimal comma); nothing when it is no number.
std::optional<std::string> payNumber(const std::string& text, bool localeDecimalComma);

/// Generate Report refused a field that is not a number, named by its label.
std::string notANumberMessage(const std::string& field, const std::string& text);

/// Search could not read the store: an empty table would look like nobody found.
std::string searchFailedMessage(int resultCode);

/// What the Payroll page's figures mean, with one worked example, for the page and its help.
std::string payFiguresExplained();

/// Reset Staff Timings' answers for an ID, as the administrator typed it.
std::string staffTimeResetMessage(const std::string& id);
std::string staffNotValidMessage(const std::string& id);

}
