/*
 * Turns what the store left after a punch or a history search into the words, colours and rows the
 * kiosk shows. A scan kept on the kiosk gets its own status; other reports go through punchOutcome
 * and may then gain a short note. For the Logs page, the choice between ID and department sets how
 * many cells a history row has and which columns they fill. Nothing here keeps state between
 * calls, so the order of calls does not matter.
 */
#include "kiosk/kiosktext.h"

#include "store/db.h"

#include <algorithm>

namespace kiosktext {

namespace {

constexpr int signedPoints = 32;
constexpr int failurePoints = 26;

// How long after the turn of a second the clock ticks.
constexpr int clockTickLateMs = 15;

// A staff row with fewer cells than this counts as no employee found.
constexpr std::size_t staffCells = 3;
constexpr std::size_t listColumns = 8;

}

Punch punchOutcome(const std::vector<std::string>& staffRow, int resultCode, int punchStatus)
{
    if (staffRow.size() < staffCells) {
        // An unreadable store must not tell a real employee that the ID is unknown.
        if (resultCode != 0)
            return {false, "", "", {"Database Unavailable", failureColour, failurePoints, true}};
        return {false, "", "", {"Staff Does Not Exist", failureColour, failurePoints, false}};
    }
    // From here an employee is known, so resultCode is no longer looked at: punchStatus alone
    // picks the status.
    Punch shown{true, staffRow[1], staffRow[2], {}};
    switch (punchStatus) {
    case punchSignedIn:
        shown.status = {"SIGNED IN", signedInColour, signedPoints, false};
        break;
    case punchSignedOut:
        shown.status = {"SIGNED OUT", signedOutColour, signedPoints, false};
        break;
    default:
        // A fresh store object starts at 0, so 0 here means nothing was written.
        shown.status = {"Punch Not Recorded", failureColour, failurePoints, true};
        break;
    }
    return shown;
}

Status workingStatus()
{
    return {"Working...", workingColour, failurePoints, true};
}

Punch reportOutcome(const PunchReport& report)
{
    // The stamp's time starts at index 11, after "YYYY-MM-DD ", so "2024-05-06 08:15:30" shows
    // "08:15:30". The min keeps substr from throwing on a shorter stamp, which shows no time.
    if (report.recorded)
        return {false, "", "", {"RECORDED - will be sent", recordedColour, failurePoints, true},
                "Scanned at " + report.scanStamp.substr(std::min<std::size_t>(report.scanStamp.size(), 11))};
    Punch shown = punchOutcome(report.staffRow, report.resultCode, report.punchStatus);
    if (!shown.found && report.resultCode == 0)
        shown.note = "ID read: " + report.id;
    else if (shown.found && report.repeated) {
        const std::string& time = report.punchStatus == punchSignedOut ? report.timeOut : report.timeIn;
        shown.note = "Already recorded at " + time.substr(0, 5);
    }
    return shown;
}

bool searchesByID(const std::string& searchBy)
{
    return searchBy == "ID";
}

std::string missingIDMessage(LogsCommand command, const std::string& searchBy, const std::string& id)
{
    if (!searchesByID(searchBy) || !id.empty())
        return "";
    return command == LogsCommand::view ? "Please enter your ID No."
                                        : "Please enter your ID No. or select a department.";
}

std::size_t historyCellsPerRow(bool byID)
{
    return byID ? 6 : 7;
}

std::vector<std::vector<std::string>> logsRows(bool byID, const std::vector<std::string>& history,
                                               const std::vector<std::string>& staffRow)
{
    const std::size_t cellsPerRow = historyCellsPerRow(byID);
    const bool staffKnown = staffRow.size() >= staffCells;
    // Integer division drops a partial last row: 20 cells at 7 per row give 2 rows. Cells not
    // filled below stay empty strings.
    std::vector<std::vector<std::string>> rows(history.size() / cellsPerRow,
                                               std::vector<std::string>(listColumns));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string* cells = &history[r * cellsPerRow];
        std::vector<std::string>& row = rows[r];
        if (byID) {
            row[0] = cells[0];
            // Cells 1 to 5 go to columns 3 to 7, leaving 1 and 2 for the name and department.
            for (std::size_t c = 3; c < listColumns; ++c)
                row[c] = cells[c - 2];
            if (staffKnown) {
                row[1] = staffRow[1];
                row[2] = staffRow[2];
            }
        } else {
            for (std::size_t c = 1; c < listColumns; ++c)
                row[c] = cells[c - 1];
        }
    }
    return rows;
}

int nextClockTickMs(int msIntoSecond)
{
    // At 250 ms the wait is 765 ms. For 0 to 999 it runs from 1015 down to 16, so it is never
    // zero.
    return 1000 - msIntoSecond + clockTickLateMs;
}

}
