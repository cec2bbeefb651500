#include "admin/admintext.h"

#include "store/connection.h"
#include "store/failure.h"
#include "domain/payroll_number.h"
#include "store/store_conf.h"

#include <filesystem>
#include <optional>

namespace admintext {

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
    return searchCase == SearchCase::deptDateIn || searchCase == SearchCase::deptDateOut ? 8 : 3;
}

std::vector<ExportFile> exportFiles(const std::string& prefix)
{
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
    if (problems.empty())
        return "";
    std::string text = "The export is not complete.";
    for (const std::string& problem : problems)
        text += "\n" + problem;
    return text;
}

std::string storeFailureReason(int resultCode)
{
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
    case store::Failure::denied:
        return "the database does not allow this user to do it";
    case store::Failure::noMemory:
        return "the computer ran out of memory";
    case store::Failure::cannotRun:
        return "the database could not run the command (it may be missing its tables)";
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
    if (store::isServerName(name))
        return "The database \"" + store::forPeople(name) + "\" cannot be opened.\nIt is named in the file \""
               + (std::filesystem::path(folder) / store::storeConfName).string() + "\".";
    return "The database \"" + name + "\" cannot be opened.\nIt was looked for in the folder \"" + folder + "\".";
}

std::string addStaffRefusal(const std::string& id, int resultCode)
{
    if (store::failureOf(store::programStore(), resultCode) == store::Failure::duplicate)
        return "Staff ID " + id + " was not added: that ID is already in the staff list.";
    return "Staff ID " + id + " was not added: " + storeFailureReason(resultCode) + ".";
}

std::string updateStaffRefusal(const std::string& oldId, const std::string& newId, int resultCode)
{
    const std::string head = oldId.empty() ? "Nothing was updated: " : "Staff ID " + oldId + " was not updated: ";
    switch (store::failureOf(store::programStore(), resultCode)) {
    case store::Failure::none:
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
    const std::size_t shown = 5;
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + items[i];
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

/// A row's first value as a short label: up to its first line end, cut between characters, not inside one.
std::string shortLabel(const std::string& value)
{
    const std::size_t longest = 20;
    std::string text = value.substr(0, value.find_first_of("\r\n"));
    if (text.size() <= longest)
        return text;
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

std::string rowName(const BadRow& row)
{
    const std::string label = shortLabel(row.first);
    return "line " + std::to_string(row.line) + (label.empty() ? "" : " (" + label + ")");
}

std::string faultRule(MassCommand command, RowFault fault)
{
    switch (fault) {
    case RowFault::unclosedQuote:
        return "A quote that is never closed runs to the end of the file, so nothing from its line on is taken.";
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
    }
    return "";
}

}

std::size_t valuesPerRow(MassCommand command)
{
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

ListRows sortRows(MassCommand command, const std::vector<CSV::Record>& records)
{
    const std::size_t width = valuesPerRow(command);
    ListRows rows;
    for (const CSV::Record& record : records) {
        const std::string first = record.values.empty() ? std::string() : record.values.front();
        std::optional<RowFault> fault;
        if (record.unclosedQuote)
            fault = RowFault::unclosedQuote;
        else if (record.values.size() != width)
            fault = RowFault::fieldCount;
        else if (command != MassCommand::importHolidays && first.empty())
            fault = RowFault::emptyId;
        else if (command == MassCommand::importHolidays && !isMonthDay(record.values[1]))
            fault = RowFault::notAMonthDay;
        if (fault) {
            rows.bad.push_back({record.line, first, *fault});
            continue;
        }
        rows.cells.insert(rows.cells.end(), record.values.begin(), record.values.end());
        ++rows.items;
    }
    return rows;
}

bool isMonthDay(const std::string& date)
{
    const auto digit = [&date](std::size_t i) { return date[i] >= '0' && date[i] <= '9'; };
    if (date.size() != 5 || date[2] != '-' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return false;
    const int month = (date[0] - '0') * 10 + (date[1] - '0');
    const int day = (date[3] - '0') * 10 + (date[4] - '0');
    // February has its 29th: the day recurs in every leap year.
    static const int longest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && day >= 1 && day <= longest[month - 1];
}

std::string massRefusalMessage(MassCommand command, const std::vector<std::string>& refused, std::size_t total,
                               int resultCode, const std::vector<BadRow>& bad)
{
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
    if (resultCode != 0)
        return std::to_string(notDone) + " of " + std::to_string(total) + " " + noun + " "
               + (notDone == 1 ? "was" : "were") + " not " + verb + ": " + storeFailureReason(resultCode) + ". The other "
               + std::to_string(total - notDone) + " " + (total - notDone == 1 ? "was." : "were.");

    // The file's own faults come first: they are what the administrator mends before importing again.
    std::vector<std::string> named;
    std::string rules;
    for (const BadRow& row : bad)
        named.push_back(rowName(row));
    for (RowFault fault : {RowFault::unclosedQuote, RowFault::fieldCount, RowFault::emptyId, RowFault::notAMonthDay})
        for (const BadRow& row : bad)
            if (row.fault == fault) {
                rules += "\n" + faultRule(command, fault);
                break;
            }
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

std::string notDoneMessage(const std::string& what, int resultCode)
{
    return what + ": " + storeFailureReason(resultCode) + ".";
}

std::string payrollNotComputedMessage(int resultCode)
{
    if (resultCode == payroll::tooLargeCode)
        return "The payroll was not computed: its figures are too large. Check the rates and the regular working "
               "hours.";
    return notDoneMessage("The payroll was not computed", resultCode);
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
