/*
 * Decides and words what the administration console tells its user, without touching a window:
 * which search to run, which rows of a list file can go to the store, whether a typed rate is a
 * number, and how a failure reads. For a list file, listLayout recognises the kind of list,
 * sortRows parts the sound rows from the faulty ones, and after the store has run,
 * massRefusalMessage and massSummary report the outcome. Store result codes become words in
 * storeFailureReason, which the other messages build on. Several builders return an empty string
 * to mean that there is nothing to report.
 */
#include "admin/admintext.h"

#include "domain/cleantext.h"
#include "store/connection.h"
#include "store/failure.h"
#include "domain/payroll_number.h"
#include "store/store_conf.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>

namespace admintext {

// An ID outranks the other fields: when it is filled in, department and date choice are ignored.
// Without an ID a department is required. The date choice is compared by its exact wording, so a
// label changed elsewhere would end in SearchCase::none.
SearchCase chooseSearch(const std::string& id, const std::string& dept, const std::string& dateChoice)
{
    if (!id.empty())
        return SearchCase::byId;
    if (dept.empty())
        return SearchCase::none;
    if (dateChoice == "None")
        return SearchCase::deptStaff;
    if (dateChoice == "Date In")
        return SearchCase::deptDateIn;
    if (dateChoice == "Date Out")
        return SearchCase::deptDateOut;
    return SearchCase::none;
}

std::size_t cellsPerRow(SearchCase searchCase)
{
    // Must agree with the number of columns each search returns, because the results come as one
    // flat list: 24 cells are three rows of a date search but eight rows of a staff search.
    return searchCase == SearchCase::deptDateIn || searchCase == SearchCase::deptDateOut ? 8 : 3;
}

std::vector<ExportFile> exportFiles(const std::string& prefix)
{
    // The prefix is joined on as it is, so "june" gives june_staff.csv, june_timeIO.csv and
    // june_logs_timeIO.csv. The third value is put after "The " in exportNotRead, hence its lower
    // case and missing article.
    return {
        {prefix + "_staff.csv", SQLiteDB::Table::staff, "staff list"},
        {prefix + "_timeIO.csv", SQLiteDB::Table::timeIO, "open records"},
        {prefix + "_logs_timeIO.csv", SQLiteDB::Table::logsTimeIO, "punch history"},
    };
}

std::string exportNotWritten(const std::string& path)
{
    return "The file \"" + path + "\" could not be written.";
}

std::string exportNotRead(const ExportFile& file, int resultCode)
{
    return "The " + file.what + " could not be read (" + storeFailureReason(resultCode) + "), so \"" + file.path
           + "\" was not written.";
}

std::string exportFailureMessage(const std::vector<std::string>& problems)
{
    // Empty text stands for a complete export.
    if (problems.empty())
        return "";
    std::string text = "The export is not complete.";
    for (const std::string& problem : problems)
        text += "\n" + problem;
    return text;
}

std::string storeFailureReason(int resultCode)
{
    // Each reason is a clause without capital or full stop, because callers set it after a colon
    // or in brackets and end the sentence themselves. There is no default label, so a compiler
    // that checks enum switches can point out a Failure left without a case.
    switch (store::failureOf(store::programStore(), resultCode)) {
    case store::Failure::none:
        return "";
    case store::Failure::unavailable:
    case store::Failure::notAStore:
        return "the database \"" + store::forPeople(store::programStore()) + "\" cannot be opened";
    case store::Failure::busy:
        return "the database is busy with another program; try again in a moment";
    case store::Failure::readOnly:
        return "the database cannot be written to";
    case store::Failure::full:
        return "the disk is full";
    case store::Failure::diskError:
        return "the disk could not be read or written";
    case store::Failure::damaged:
        return "the database is damaged";
    case store::Failure::duplicate:
        return "the database refused it as a duplicate";
    case store::Failure::badValue:
        return "the database does not keep that value (text that is not valid UTF-8 or holds a NUL byte, or a "
               "holiday date that is no real MM-DD)";
    case store::Failure::denied:
        return "the database does not allow this user to do it";
    case store::Failure::noMemory:
        return "the computer ran out of memory";
    case store::Failure::cannotRun:
        return "the database could not run the command (it may be missing its tables)";
    // Neither success nor failure can be claimed here, so the text asks for a look at the data
    // before the command is repeated.
    case store::Failure::maybeDone:
        return "the connection to the database was lost before it confirmed the change, so it may have been"
               " made; look before trying again";
    case store::Failure::notFound:
    case store::Failure::other:
        break;
    }
    return "the database reported error " + std::to_string(resultCode);
}

std::string unreadableStoreMessage(const std::string& folder)
{
    const std::string& name = store::programStore();
    // A server's name comes from the configuration file, so the message points there; for a
    // database file the folder searched is the useful hint.
    if (store::isServerName(name))
        return "The database \"" + store::forPeople(name) + "\" cannot be opened.\nIt is named in the file \""
               + (std::filesystem::path(folder) / store::storeConfName).string() + "\".";
    return "The database \"" + name + "\" cannot be opened.\nIt was looked for in the folder \"" + folder + "\".";
}

std::string addStaffRefusal(const std::string& id, int resultCode)
{
    // For a failed add only: with a success code the text would still say "was not added". A
    // duplicate gets its own sentence because the general reason does not say which value
    // collided.
    if (store::failureOf(store::programStore(), resultCode) == store::Failure::duplicate)
        return "Staff ID " + id + " was not added: that ID is already in the staff list.";
    return "Staff ID " + id + " was not added: " + storeFailureReason(resultCode) + ".";
}

std::string uncleanFieldsMessage(const std::string& head, const std::vector<std::pair<std::string, std::string>>& fields)
{
    // Collects the faults of all the fields, so one message covers everything to be mended. The
    // result is empty when every value is clean, which lets a caller use it as a check before
    // writing.
    std::string faults;
    for (const auto& [field, value] : fields) {
        const cleantext::Fault fault = cleantext::faultOf(value);
        if (fault != cleantext::Fault::none)
            faults += (faults.empty() ? "" : ", and ") + ("the " + field + " " + cleantext::describe(fault));
    }
    if (faults.empty())
        return "";
    return head + ": " + faults + ". The database keeps only text of valid UTF-8 without NUL bytes.";
}

std::string updateStaffRefusal(const std::string& oldId, const std::string& newId, int resultCode)
{
    // An empty old ID cannot be named, so the sentence opens without one.
    const std::string head = oldId.empty() ? "Nothing was updated: " : "Staff ID " + oldId + " was not updated: ";
    switch (store::failureOf(store::programStore(), resultCode)) {
    case store::Failure::none:
    // An update that matched no employee gives empty text just as a successful one does; a caller
    // that must tell them apart has to look at the result code.
    case store::Failure::notFound:
        return "";
    case store::Failure::duplicate:
        return head + "the ID " + newId + " belongs to another employee.";
    default:
        return head + storeFailureReason(resultCode) + ".";
    }
}

namespace {

/// The first few items by name, and how many more there are.
std::string firstFew(const std::vector<std::string>& items)
{
    // Seven items give five names and " and 2 more"; exactly five give no such ending.
    const std::size_t shown = 5;
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + cleantext::shown(items[i]);
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

/// A row's first value as a short label: up to its first line end, cut between characters, not inside one.
std::string shortLabel(const std::string& value)
{
    // Counted in bytes, not characters, and without the three dots added after a cut.
    const std::size_t longest = 20;
    // Shown with its bad bytes replaced, or the whole message would not convert for the window.
    std::string text = cleantext::shown(value.substr(0, value.find_first_of("\r\n")));
    if (text.size() <= longest)
        return text;
    std::size_t cut = longest;
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so the cut moves back to where
    // that character begins. If a two-byte character fills positions 19 and 20, the cut moves from
    // 20 to 19 and the whole character is left out.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

std::string rowName(const BadRow& row)
{
    const std::string label = shortLabel(row.first);
    const std::string lines = row.lastLine > row.line
                                  ? "lines " + std::to_string(row.line) + " to " + std::to_string(row.lastLine)
                                  : "line " + std::to_string(row.line);
    return lines + (label.empty() ? "" : " (" + label + ")");
}

std::string faultRule(MassCommand command, RowFault fault)
{
    // Only the rule for the number of values depends on the command; its sentences have to agree
    // with valuesPerRow.
    switch (fault) {
    case RowFault::unclosedQuote:
        return "A line with a quote that is never closed is not taken.";
    case RowFault::fieldCount:
        switch (command) {
        case MassCommand::importStaff:
            return "A line of a staff list holds exactly three values: ID, name and department.";
        case MassCommand::deleteStaff:
            return "A line of an ID list holds exactly one value, the ID.";
        case MassCommand::importHolidays:
            return "A line of a holiday list holds exactly two values: name and date.";
        }
        break;
    case RowFault::emptyId:
        return "A line whose ID is empty is not taken.";
    case RowFault::notAMonthDay:
        return "A holiday date is a real month and day written MM-DD, such as 12-25 or 02-29.";
    case RowFault::notCleanText:
        return "A line whose text is not valid UTF-8 or holds a NUL byte is not taken (save the file as UTF-8).";
    }
    return "";
}

}

std::size_t valuesPerRow(MassCommand command)
{
    // The one source for the width of a list row: sortRows refuses rows of another width, and
    // isHeaderRow does not take them for a header.
    switch (command) {
    case MassCommand::importStaff:
        return 3;
    case MassCommand::deleteStaff:
        return 1;
    case MassCommand::importHolidays:
        return 2;
    }
    return 0;
}

int listLayout(const std::vector<CSV::Record>& records)
{
    // The last record with one, two or three values decides: records of 3, 3 and 2 values give the
    // holiday layout, while 3, 3 and 5 give the staff layout. Records with an unclosed quote are
    // passed over because their count of values means little. Without a usable record the result
    // stays noLayout.
    int layout = CSV::noLayout;
    for (const CSV::Record& record : records) {
        if (record.unclosedQuote)
            continue;
        switch (record.values.size()) {
        case 1:
            layout = CSV::idLayout;
            break;
        case 2:
            layout = CSV::holidayLayout;
            break;
        case 3:
            layout = CSV::staffLayout;
            break;
        default:
            break;
        }
    }
    return layout;
}

namespace {

/// A column name as compared: lower case, without blanks.
std::string columnKey(const std::string& name)
{
    // "Staff ID" becomes "staffid". Only the letters A to Z are lowered, so the result does not
    // depend on the locale.
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '\t')
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
}

// The keys compared here have been through columnKey, so the names listed must be in lower case
// and without blanks, or they can never match.
bool oneOf(const std::string& key, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (key == name)
            return true;
    return false;
}

bool isIdColumn(const std::string& key)
{
    return oneOf(key, {"id", "staffid", "employeeid", "empid"});
}

}

bool isHeaderRow(MassCommand command, const std::vector<std::string>& values)
{
    // Besides ruling out rows of another width, this keeps keys[1] and keys[2] below within range.
    if (values.size() != valuesPerRow(command))
        return false;
    std::vector<std::string> keys;
    for (const std::string& value : values)
        keys.push_back(columnKey(value));
    // Every column must carry a known name, and in the expected order: "ID,Name,Department" is a
    // header, "Name,ID,Department" is an ordinary row.
    switch (command) {
    case MassCommand::importStaff:
        return isIdColumn(keys[0]) && oneOf(keys[1], {"name", "staffname", "employeename", "fullname"})
               && oneOf(keys[2], {"dept", "department"});
    case MassCommand::deleteStaff:
        return isIdColumn(keys[0]);
    case MassCommand::importHolidays:
        return oneOf(keys[0], {"name", "holiday", "holidayname"}) && oneOf(keys[1], {"date", "holidaydate", "mm-dd"});
    }
    return false;
}

ListRows sortRows(MassCommand command, const std::vector<CSV::Record>& records)
{
    // Parts the records into sound rows, laid end to end in cells, and faulty ones in bad; a
    // header line goes into neither. For a staff list, two sound rows give six cells and items 2.
    const std::size_t width = valuesPerRow(command);
    ListRows rows;
    // The loop has to take records by reference: the first line is recognised by its address, and
    // a copy would never match.
    for (const CSV::Record& record : records) {
        // Only the first line may name the columns: a later "ID" is somebody's ID.
        if (&record == &records.front() && !record.unclosedQuote && isHeaderRow(command, record.values)) {
            rows.headerLine = record.line;
            continue;
        }
        // Kept for faulty rows too, as the label by which the message names them; a record without
        // values gets an empty one.
        const std::string first = record.values.empty() ? std::string() : record.values.front();
        // Only the first fault found is reported, and the order counts. An unclosed quote makes
        // the other checks meaningless, and the number of values must be right before values[1] is
        // read as a date. The empty-ID check leaves out holidays, whose first value is a name.
        std::optional<RowFault> fault;
        if (record.unclosedQuote)
            fault = RowFault::unclosedQuote;
        else if (record.values.size() != width)
            fault = RowFault::fieldCount;
        else if (command != MassCommand::importHolidays && first.empty())
            fault = RowFault::emptyId;
        else if (!std::all_of(record.values.begin(), record.values.end(),
                              [](const std::string& v) { return cleantext::isClean(v); }))
            fault = RowFault::notCleanText;
        else if (command == MassCommand::importHolidays && !cleantext::isMonthDay(record.values[1]))
            fault = RowFault::notAMonthDay;
        if (fault) {
            rows.bad.push_back({record.line, first, *fault, record.lastLine});
            continue;
        }
        rows.cells.insert(rows.cells.end(), record.values.begin(), record.values.end());
        ++rows.items;
    }
    return rows;
}

std::string massRefusalMessage(MassCommand command, const std::vector<std::string>& refused, std::size_t total,
                               int resultCode, const std::vector<BadRow>& bad)
{
    // With nothing refused and no faulty row the text is empty, whatever the result code. The
    // total must count the file's faulty rows as well as those sent to the store, since both are
    // measured against it.
    if (refused.empty() && bad.empty())
        return "";
    const bool holidays = command == MassCommand::importHolidays;
    const std::string noun = holidays ? (total == 1 ? "holiday" : "holidays") : (total == 1 ? "employee" : "employees");
    const std::string verb = command == MassCommand::deleteStaff ? "deleted" : "imported";

    // A long list is written in pieces: a failure keeps the pieces already written.
    const std::size_t notDone = refused.size() + bad.size();
    if (resultCode != 0 && notDone >= total)
        return "None of the " + std::to_string(total) + " " + noun + " " + (total == 1 ? "was " : "were ") + verb
               + ": " + storeFailureReason(resultCode) + ".";
    // The branch above has taken the cases where notDone reaches total, so the unsigned
    // subtraction cannot wrap. With 500 of 1200 employees not imported, the text ends "The other
    // 700 were."
    if (resultCode != 0)
        return std::to_string(notDone) + " of " + std::to_string(total) + " " + noun + " "
               + (notDone == 1 ? "was" : "were") + " not " + verb + ": " + storeFailureReason(resultCode) + ". The other "
               + std::to_string(total - notDone) + " " + (total - notDone == 1 ? "was." : "were.");

    // The file's own faults come first: they are what the administrator mends before importing again.
    std::vector<std::string> named;
    // Each rule is written once however many rows break it: three rows with the wrong number of
    // values are named one by one but add a single line here.
    std::string rules;
    for (const BadRow& row : bad)
        named.push_back(rowName(row));
    for (RowFault fault : {RowFault::unclosedQuote, RowFault::fieldCount, RowFault::emptyId, RowFault::notCleanText,
                            RowFault::notAMonthDay})
        for (const BadRow& row : bad)
            if (row.fault == fault) {
                rules += "\n" + faultRule(command, fault);
                break;
            }
    // Refused items follow the faulty rows, and firstFew names only five: with four faulty rows
    // and three refused IDs, one refused ID is named and the text ends "and 2 more".
    named.insert(named.end(), refused.begin(), refused.end());

    // The store names the refused items but not why; the usual reason is said as a rule, not as a fact.
    if (!refused.empty()) {
        switch (command) {
        case MassCommand::importStaff:
            rules += "\nAn ID that is already in the staff list is not added again.";
            break;
        case MassCommand::deleteStaff:
            rules += "\nAn ID that no employee has cannot be deleted.";
            break;
        case MassCommand::importHolidays:
            rules += "\nA holiday whose name and date are already in the list is not added again.";
            break;
        }
    }
    return std::to_string(named.size()) + " of " + std::to_string(total) + " " + noun + " "
           + (named.size() == 1 ? "was" : "were") + " not " + verb + ": " + firstFew(named) + "." + rules;
}

std::string massSummary(MassCommand command, std::size_t done, std::size_t headerLine, const std::string& refusal)
{
    // The wording follows the number done, not the number in the file: 1 gives "1 employee was
    // imported.", while 0 without a refusal gives "0 employees were imported."
    const bool holidays = command == MassCommand::importHolidays;
    const std::string noun = holidays ? (done == 1 ? "holiday" : "holidays") : (done == 1 ? "employee" : "employees");
    const std::string verb = command == MassCommand::deleteStaff ? "deleted" : "imported";
    std::vector<std::string> lines;
    // "None of ... were imported" already says it.
    if (done > 0 || refusal.empty())
        lines.push_back(std::to_string(done) + " " + noun + " " + (done == 1 ? "was " : "were ") + verb + ".");
    // Zero means that the list had no header line.
    if (headerLine != 0)
        lines.push_back("Line " + std::to_string(headerLine) + " names the columns; it was skipped.");
    if (!refusal.empty())
        lines.push_back(refusal);
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string notDoneMessage(const std::string& what, int resultCode)
{
    // The caller passes a clause without end punctuation, since the colon and the full stop are
    // added here.
    return what + ": " + storeFailureReason(resultCode) + ".";
}

std::string payrollNotComputedMessage(int resultCode)
{
    // This code concerns the figures, not the database, so it is caught before storeFailureReason
    // could word it as a database error.
    if (resultCode == payroll::tooLargeCode)
        return "The payroll was not computed: its figures are too large. Check the rates and the regular working "
               "hours.";
    return notDoneMessage("The payroll was not computed", resultCode);
}

std::optional<std::string> payNumber(const std::string& text, bool localeDecimalComma)
{
    // Returns the number written with a decimal point, or nothing when the text is no number or
    // could be read two ways. "15.50" comes back unchanged and "15,50" becomes "15.50", while
    // "1,234.50" and "1,2,3" are refused.
    const auto isNumber = [](const std::string& t) {
        try {
            return payroll::parseDecimal(t).has_value();
        } catch (const payroll::TooLarge&) {
            return true; // a number all the same; the run says it is too large
        }
    };
    if (isNumber(text))
        return text;
    // Only a lone comma without a point can stand for the decimal point; a second comma or a point
    // suggests grouped thousands.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos
        || text.find('.') != std::string::npos)
        return std::nullopt;
    std::string pointed = text;
    pointed[comma] = '.';
    if (!isNumber(pointed))
        return std::nullopt;
    // Counts the digits directly after the comma. Two, as in "1,50", can only be decimals; three
    // are taken as decimals only when the locale writes a decimal comma, so "1,500" then becomes
    // "1.500" and is otherwise refused.
    std::size_t digitsAfter = 0;
    while (comma + 1 + digitsAfter < text.size() && text[comma + 1 + digitsAfter] >= '0'
           && text[comma + 1 + digitsAfter] <= '9')
        ++digitsAfter;
    // 1,500 is fifteen hundred in one country and one and a half in another.
    if (digitsAfter == 3 && !localeDecimalComma)
        return std::nullopt;
    return pointed;
}

std::string notANumberMessage(const std::string& field, const std::string& text)
{
    return "The payroll was not computed: \"" + field + "\" is not a number (\"" + text
           + "\"). Type it with a decimal point, such as 15.50.";
}

std::string searchFailedMessage(int resultCode)
{
    return notDoneMessage("The search was not done", resultCode);
}

std::string payFiguresExplained()
{
    // This text restates the payroll's rules with worked figures, so it has to change together
    // with the computation. By the same rules, a further shift of 6 hours in the example would
    // take 2 hours off the overtime, leaving 1.
    return "Regular Working Hours: the hours of one shift (one sign-in to its sign-out) paid at the regular rate "
           "alone. Each shift longer than that adds its extra hours to the overtime; each shorter one takes its "
           "missing hours off it. Overtime below 1 hour, or below 1 of pay, in the period is not paid.\n"
           "Regular Pay / Hour is paid for every hour worked, overtime hours included.\n"
           "OT Pay / Hour (Overtime on the statements) is the premium paid on top for each overtime hour, not the "
           "whole rate of an overtime hour. Holiday hours earn it once more when \"OT pay for holidays\" is Yes.\n"
           "Days is the hours worked divided by 24, not the number of days worked.\n"
           "Example: Regular Working Hours 8, Regular Pay / Hour 15, OT Pay / Hour 7.50, shifts of 10 and 9 hours: "
           "Hours 19, OT Hrs 3 (2 + 1), Regular Pay 285.00 (19 x 15), OT Pay 22.50 (3 x 7.50), Total Pay 307.50, "
           "Days 0.79 (19 / 24). An overtime hour thus earns 15 + 7.50 = 22.50.";
}

std::string staffTimeResetMessage(const std::string& id)
{
    // "Resetted" is the message's fixed text; keep it as it is.
    return "Staff ID:" + id + " Time Resetted";
}

std::string staffNotValidMessage(const std::string& id)
{
    return "Staff ID:" + id + " is not valid";
}

}
