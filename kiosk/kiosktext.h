#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The kiosk's texts and decisions that need no window: what the punch page's status line says, what
/// the Logs page lists and when it asks for an ID, and when the clock ticks next.
namespace kiosktext {

/// A colour as its red, green and blue parts.
struct Rgb
{
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

/// A sign-in, on the status line and in the open record's "in" fields.
constexpr Rgb signedInColour{0, 255, 0};
/// A sign-out, on the status line and in the open record's "out" fields.
constexpr Rgb signedOutColour{0, 0, 255};
/// An unknown ID and every failure.
constexpr Rgb failureColour{255, 0, 0};

/// How the status line shows the outcome of Enter: the text in bold at points, or, where fitted, at
/// points or just small enough to stay on one line.
struct Status
{
    std::string text;
    Rgb colour;
    int points;
    bool fitted;
};

/// What the punch page shows after Enter: whether the ID named an employee (then name, department and
/// the open record are shown, else all of them are emptied) and the status line.
struct Punch
{
    bool found;
    std::string name;
    std::string dept;
    Status status;
    std::string note = ""; // the short line under the status; empty for none
};

/// The outcome of Enter from what the store left: its result grid (the staff row: ID, name,
/// department), its result code and its punch status (1 signed in, 2 signed out, else nothing written).
Punch punchOutcome(const std::vector<std::string>& staffRow, int resultCode, int punchStatus);

/// A punch waiting for the store: neither a success nor a failure.
constexpr Rgb workingColour{96, 96, 96};
/// A scan kept on the kiosk for a store that is away: not yet a stored punch.
constexpr Rgb recordedColour{255, 176, 0};

/// What came of one scan: what the store left after the punch (as for punchOutcome), or that the scan was
/// kept on the kiosk to be sent later.
struct PunchReport
{
    std::string id;        // as read
    std::string scanStamp; // YYYY-MM-DD HH:MM:SS on the kiosk's clock
    std::vector<std::string> staffRow;
    int resultCode = 0;
    int punchStatus = 0;
    bool repeated = false; // a scan within the minute that only showed the last punch again
    bool recorded = false; // kept on the kiosk, to be sent when the store answers
    std::string dateIn, timeIn, dateOut, timeOut;
};

/// The status line while a punch is on its way to the store.
Status workingStatus();

/// What the punch page shows for a report: punchOutcome's page, or for a kept scan the amber status, and
/// the short line under the status (the repeat's time, the unknown ID read, the kept scan's time).
Punch reportOutcome(const PunchReport& report);

/// The Logs page searches by ID when "ID" is chosen, else by the chosen department.
bool searchesByID(const std::string& searchBy);

/// The Logs page's commands that need an ID when the search is by ID.
enum class LogsCommand { view, print };

/// What View or Print says instead of running when the search is by ID and no ID is typed; empty when
/// it can run.
std::string missingIDMessage(LogsCommand command, const std::string& searchBy, const std::string& id);

/// Cells per history row the store gives: 6 by ID (the history row itself), 7 by department (name,
/// department and the open record).
std::size_t historyCellsPerRow(bool byID);

/// The Logs list's rows of eight cells (ID, name, department, date and time in, date and time out,
/// remarks) from the store's history cells. By ID, the name and department come from staffRow (ID,
/// name, department) and stay empty when it holds no staff row; by department the ID stays empty.
/// Cells after the last whole row are left out.
std::vector<std::vector<std::string>> logsRows(bool byID, const std::vector<std::string>& history,
                                               const std::vector<std::string>& staffRow);

/// How long after a tick at msIntoSecond milliseconds into a second the clock ticks again: just after
/// the next second turns, so a timer that fires a little early still sees the new second.
int nextClockTickMs(int msIntoSecond);

}
