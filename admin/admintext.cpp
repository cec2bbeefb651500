#include "admin/admintext.h"

#include "store/payroll_number.h"

#include <sqlite3.h>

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

std::string searchStatement(SearchCase searchCase)
{
    const std::string records = "select staff.id, staff.name, staff.dept, time_io.date_in, time_io.time_in, "
                                "time_io.date_out, time_io.time_out, time_io.remarks from staff, time_io "
                                "where staff.id = time_io.id and staff.dept = ? and time_io.";
    switch (searchCase) {
    case SearchCase::deptStaff:
        return "select * from staff where dept = ?";
    case SearchCase::deptDateIn:
        return records + "date_in between ? and ?";
    case SearchCase::deptDateOut:
        return records + "date_out between ? and ?";
    default:
        return "";
    }
}

std::size_t cellsPerRow(SearchCase searchCase)
{
    return searchCase == SearchCase::deptDateIn || searchCase == SearchCase::deptDateOut ? 8 : 3;
}

std::vector<ExportFile> exportFiles(const std::string& prefix)
{
    return {
        {prefix + "_staff.csv", "select * from staff", 3, "staff list"},
        {prefix + "_timeIO.csv", "select * from time_io", 6, "open records"},
        {prefix + "_logs_timeIO.csv", "select * from logs_time_io", 6, "punch history"},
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
    if (resultCode == 0)
        return "";
    // Extended codes carry the primary code in their low byte.
    switch (resultCode & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return "the database \"staff.db\" cannot be opened";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "the database is busy with another program; try again in a moment";
    case SQLITE_READONLY:
        return "the database cannot be written to";
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_IOERR:
        return "the disk could not be read or written";
    case SQLITE_CORRUPT:
        return "the database is damaged";
    case SQLITE_CONSTRAINT:
        return "the database refused it as a duplicate";
    case SQLITE_NOMEM:
        return "the computer ran out of memory";
    case SQLITE_ERROR:
        return "the database could not run the command (it may be missing its tables)";
    default:
        return "the database reported error " + std::to_string(resultCode);
    }
}

std::string unreadableStoreMessage(const std::string& folder)
{
    return "The database \"staff.db\" cannot be opened.\nIt was looked for in the folder \"" + folder + "\".";
}

std::string addStaffRefusal(const std::string& id, int resultCode)
{
    if ((resultCode & 0xff) == SQLITE_CONSTRAINT)
        return "Staff ID " + id + " was not added: that ID is already in the staff list.";
    return "Staff ID " + id + " was not added: " + storeFailureReason(resultCode) + ".";
}

std::string updateStaffRefusal(const std::string& oldId, const std::string& newId, int resultCode)
{
    const std::string head = oldId.empty() ? "Nothing was updated: " : "Staff ID " + oldId + " was not updated: ";
    switch (resultCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_NOTFOUND:
        return "";
    case SQLITE_CONSTRAINT:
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

}

std::string massRefusalMessage(MassCommand command, const std::vector<std::string>& refused, std::size_t total,
                               int resultCode)
{
    if (refused.empty())
        return "";
    const bool holidays = command == MassCommand::importHolidays;
    const std::string noun = holidays ? (total == 1 ? "holiday" : "holidays") : (total == 1 ? "employee" : "employees");
    const std::string verb = command == MassCommand::deleteStaff ? "deleted" : "imported";

    // A long list is written in pieces: a failure keeps the pieces already written.
    if (resultCode != 0 && refused.size() >= total)
        return "None of the " + std::to_string(total) + " " + noun + " " + (total == 1 ? "was " : "were ") + verb
               + ": " + storeFailureReason(resultCode) + ".";
    if (resultCode != 0)
        return std::to_string(refused.size()) + " of " + std::to_string(total) + " " + noun + " "
               + (refused.size() == 1 ? "was" : "were") + " not " + verb + ": " + storeFailureReason(resultCode)
               + ". The other " + std::to_string(total - refused.size()) + " " + (total - refused.size() == 1 ? "was." : "were.");

    // The store names the refused items but not why; the usual reason is said as a rule, not as a fact.
    std::string rule;
    switch (command) {
    case MassCommand::importStaff:
        rule = "An ID that is already in the staff list is not added again.";
        break;
    case MassCommand::deleteStaff:
        rule = "An ID that no employee has cannot be deleted.";
        break;
    case MassCommand::importHolidays:
        rule = "A holiday whose name and date are already in the list is not added again.";
        break;
    }
    return std::to_string(refused.size()) + " of " + std::to_string(total) + " " + noun + " "
           + (refused.size() == 1 ? "was" : "were") + " not " + verb + ": " + firstFew(refused) + ".\n" + rule;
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
    return "Staff ID:" + id + " Time Resetted";
}

std::string staffNotValidMessage(const std::string& id)
{
    return "Staff ID:" + id + " is not valid";
}

}
