// payroll: the console's payroll report and pay statements, for a job that runs without a window.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "domain/CSV.h"
#include "store/db.h"
#include "domain/payroll_number.h"
#include "domain/payroll_time.h"
#include "domain/paystatement.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace setup {

namespace {

const char* const allEmployees = "All Employees";
const char* const specifyEmployee = "Specify Employee";
const size_t rowCells = CSV::payrollColumns;
/// Pay is for the owner and the group; other users of the machine must not read it.
const int fileMode = 0640;

/// Why a rate or hours text would give the console an empty report, or an empty text when it is a number.
std::string numberProblem(const std::string& option, const std::string& text)
{
    try {
        const auto value = payroll::parseDecimal(text);
        if (!value)
            return option + " '" + text + "' is not a number (write it like 12.5, with a point)";
        if (*value < payroll::Exact(0))
            return option + " '" + text + "' is negative";
    } catch (const payroll::TooLarge&) {
        return option + " '" + text + "' is too large";
    }
    return {};
}

std::string dateProblem(const std::string& option, const std::string& text)
{
    if (!payroll::parseDate(text))
        return option + " '" + text + "' is not a date (YYYY-MM-DD)";
    return {};
}

/// On a file system that ignores letter case, two statement names that differ only in case are one file.
std::string sameFileKey(const std::string& name)
{
#ifdef _WIN32
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
#else
    return name;
#endif
}

bool writeText(const std::string& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

/// The CSV of the rows on standard output, written by the same writer as the file.
std::string csvToStandardOutput(const std::vector<std::string>& rows)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (!CSV().write(std::cout, rows, CSV::payrollColumns))
        return "cannot write the report to standard output";
    return {};
}

/// A payroll run as the command line asks for it, checked against the store.
struct Request
{
    std::string db;
    std::string from;
    std::string to;
    std::string regRate;
    std::string otRate;
    std::string regHours;
    std::string places;
    std::string id;   // with oneEmployee
    std::string dept; // with oneDept
    bool oneEmployee = false;
    bool oneDept = false;
    bool otHoli = true;
    bool header = false; // the CSV starts with the column names
    std::string csvFile; // empty: standard output
    std::string folder;  // of the statements; empty: none
};

/// Reads the command line into a request and checks it and the store; ok, or the exit status of the refusal.
int checkRequest(const Options& options, Request& request)
{
    for (const char* required : {"--from", "--to", "--regular-rate", "--overtime-rate", "--regular-hours"}) {
        if (options.values.count(required) == 0) {
            std::cerr << "ostrel-setup: payroll needs " << required << " (see ostrel-setup payroll --help)\n";
            return badUsage;
        }
    }
    const int who = options.has("--all") + static_cast<int>(options.values.count("--dept"))
                    + static_cast<int>(options.values.count("--id"));
    if (who > 1) {
        std::cerr << "ostrel-setup: give only one of --all, --dept and --id\n";
        return badUsage;
    }
    request.places = options.values.count("--places") != 0 ? options.value("--places") : "2";
    if (request.places != "0" && request.places != "2" && request.places != "3") {
        std::cerr << "ostrel-setup: --places takes 0, 2 or 3, not '" << request.places << "'\n";
        return badUsage;
    }

    request.from = options.value("--from");
    request.to = options.value("--to");
    request.regRate = options.value("--regular-rate");
    request.otRate = options.value("--overtime-rate");
    request.regHours = options.value("--regular-hours");
    for (const std::string& problem :
         {dateProblem("--from", request.from), dateProblem("--to", request.to),
          numberProblem("--regular-rate", request.regRate), numberProblem("--overtime-rate", request.otRate),
          numberProblem("--regular-hours", request.regHours)}) {
        if (!problem.empty())
            return fail(problem);
    }
    if (request.to < request.from)
        return fail("the range ends (--to " + request.to + ") before it starts (--from " + request.from + ")");

    const std::string& db = request.db = options.db;
    if (const std::string problem = storeProblem(db); !problem.empty())
        return fail(problem);

    request.oneEmployee = options.values.count("--id") != 0;
    request.oneDept = options.values.count("--dept") != 0;
    request.id = options.value("--id");
    request.dept = options.value("--dept");
    if (request.oneDept && request.dept == allEmployees)
        return fail(std::string("'") + allEmployees + "' is every employee, not a department; use --all");
    SQLiteDB store(db);
    if (request.oneEmployee) {
        store.getStaffInfo(request.id);
        if (store.resultCode != 0)
            return fail("cannot read " + shown(db) + ": " + reason(store.resultCode));
        if (store.results.empty())
            return fail("no employee has the ID '" + request.id + "'");
    } else if (request.oneDept) {
        store.getDeptStaff(request.dept);
        if (store.resultCode != 0)
            return fail("cannot read " + shown(db) + ": " + reason(store.resultCode));
        if (store.results.empty())
            return fail("no employee is in the department '" + request.dept + "'");
    }

    request.folder = options.value("--statements");
    if (!request.folder.empty()) {
        const Kind kind = look(request.folder).kind;
        if (kind == Kind::missing)
            return fail("the folder " + request.folder + " for the statements does not exist");
        if (kind != Kind::folder)
            return fail(request.folder + " is not a folder");
    }
    request.otHoli = !options.has("--no-holiday-overtime");
    request.header = options.has("--header");
    request.csvFile = options.value("--csv");
    return ok;
}

/// The report's rows, rowCells cells each, as the console's Payroll page computes them; ok or the refusal.
int computeReport(const Request& request, std::vector<std::string>& rows)
{
    // The calls of the console's Payroll page, in its order and with its texts.
    SQLiteDB store(request.db);
    store.setCalPayDept(request.oneEmployee ? specifyEmployee : request.oneDept ? request.dept : allEmployees);
    store.setCalPayRounding(request.places);
    store.setCalPayOTHoli(request.otHoli);
    if (request.oneEmployee)
        store.calculatePay(request.id, request.from, request.to, request.regRate, request.otRate, request.regHours);
    else
        store.calculatePay(request.from, request.to, request.regRate, request.otRate, request.regHours);
    if (store.resultCode == payroll::tooLargeCode)
        return fail("the figures are too large to compute exactly (see --regular-rate, --overtime-rate and "
                    "--regular-hours); nothing was written");
    if (store.resultCode != 0)
        return fail("cannot compute the payroll from " + shown(request.db) + ": " + reason(store.resultCode));
    rows = std::move(store.results);
    return ok;
}

/// The file of each employee's pay statement in the folder; an empty text when every one can be written.
std::string nameStatements(const std::string& folder, const std::vector<std::string>& rows,
                           std::vector<std::string>& files)
{
    // Every statement's name is checked before anything is written, so a run never stops half way:
    // two IDs that clean to one file name would leave only the last statement, and a name too long fails.
    const std::string base = (std::filesystem::path(folder) / "statement").string();
    const size_t limit = paystatement::fileNameLimit(folder);
    // writeWhole fills each file first under a hidden, longer name beside it, which must fit too.
    const size_t extra = tempNameExtra("payroll");
    const size_t longest = limit > extra ? limit - extra : 0;
    std::map<std::string, std::string> idOf;
    for (size_t r = 0; r < rows.size() / rowCells; ++r) {
        const std::string& rowId = rows[r * rowCells];
        files.push_back(paystatement::statementFileName(base, rowId));
        const size_t bytes = paystatement::fileNameBytes(files.back());
        if (bytes > longest)
            return "the ID '" + rowId + "' makes its pay statement's file name " + std::to_string(bytes)
                   + " bytes long, more than the " + std::to_string(longest) + " it can have in " + folder
                   + "; nothing was written";
        const auto [at, added] = idOf.emplace(sameFileKey(files.back()), rowId);
        if (!added)
            return "the IDs '" + at->second + "' and '" + rowId + "' would both be written to " + files.back()
                   + "; nothing was written";
    }
    return {};
}

/// Writes the report and the statements the request asks for, and says where they went; ok or the refusal.
int writeReport(const Request& request, const std::vector<std::string>& rows)
{
    const size_t employees = rows.size() / rowCells;
    std::vector<std::string> statementFiles;
    if (!request.folder.empty()) {
        if (const std::string problem = nameStatements(request.folder, rows, statementFiles); !problem.empty())
            return fail(problem);
    }

    const std::string& csvFile = request.csvFile;
    // What killed runs left beside the files this run writes goes first.
    if (!csvFile.empty())
        clearLeftovers(folderOf(csvFile), "payroll");
    if (!request.folder.empty())
        clearLeftovers(request.folder, "payroll");
    std::vector<std::string> csvCells;
    if (request.header)
        csvCells = CSV::headerRow(CSV::payrollColumns);
    csvCells.insert(csvCells.end(), rows.begin(), rows.end());
    if (csvFile.empty()) {
        if (const std::string problem = csvToStandardOutput(csvCells); !problem.empty())
            return fail(problem);
    } else {
        const std::string problem = writeWhole(csvFile, "payroll", fileMode, [&csvCells](const std::string& temp) {
            return CSV().write(temp, csvCells, CSV::payrollColumns);
        });
        if (!problem.empty())
            return fail(problem + "; nothing was written");
    }

    const std::string otHoliText = request.otHoli ? "Yes" : "No";
    for (size_t r = 0; r < statementFiles.size(); ++r) {
        const std::vector<std::string> row(rows.begin() + static_cast<long>(r * rowCells),
                                           rows.begin() + static_cast<long>((r + 1) * rowCells));
        const std::string html = paystatement::statement(row, request.regRate, request.otRate, otHoliText);
        const std::string problem
            = writeWhole(statementFiles[r], "payroll", fileMode,
                         [&html](const std::string& temp) { return writeText(temp, html); });
        if (!problem.empty()) {
            std::string written = std::to_string(r) + " of " + std::to_string(statementFiles.size()) + " statements";
            if (!csvFile.empty())
                written = csvFile + " and " + written;
            return fail(problem + "; " + written + " were written before it");
        }
    }

    if (!csvFile.empty()) {
        std::cout << "Payroll of " << employees << (employees == 1 ? " employee" : " employees") << " written to "
                  << csvFile;
        if (!request.folder.empty())
            std::cout << ", with " << statementFiles.size() << " pay statements in " << request.folder;
        std::cout << ".\n";
    }
    return ok;
}

int payroll(const Options& options)
{
    Request request;
    if (const int refusal = checkRequest(options, request); refusal != ok)
        return refusal;
    std::vector<std::string> rows;
    if (const int refusal = computeReport(request, rows); refusal != ok)
        return refusal;
    return writeReport(request, rows);
}

}

extern const Command payrollCommand = {
    "payroll",
    "[--db STORE] --from DATE --to DATE --regular-rate N --overtime-rate N\n"
    "--regular-hours N [--all | --dept NAME | --id ID] [--places 0|2|3]\n"
    "[--no-holiday-overtime] [--csv FILE] [--header] [--statements FOLDER]",
    "the console's payroll report without a window: CSV and pay statements.",
    "[--db STORE] --from YYYY-MM-DD --to YYYY-MM-DD\n"
    "           --regular-rate N --overtime-rate N --regular-hours N\n"
    "           [--all | --dept NAME | --id ID] [--places 0|2|3] [--no-holiday-overtime]\n"
    "           [--csv FILE] [--header] [--statements FOLDER]",
    "Computes the payroll of the console's Payroll page, with the same figures.\n"
    "  --from, --to           the range of sign-in dates, both days included\n"
    "  --regular-rate N       regular pay per hour, written as on the Payroll page (12.5)\n"
    "  --overtime-rate N      overtime pay per hour, also paid for hours on holidays\n"
    "  --regular-hours N      regular working hours of one shift\n"
    "  --all                  every employee (the default)\n"
    "  --dept NAME            the employees of one department\n"
    "  --id ID                one employee\n"
    "  --places 0|2|3         decimal places of every figure (default 2)\n"
    "  --no-holiday-overtime  no holiday hours or pay (\"OT pay for holidays: No\")\n"
    "  --csv FILE             write the report to FILE instead of standard output: one line\n"
    "                         per employee of 11 quoted values (ID, name, department, days,\n"
    "                         hours, overtime hours, holiday hours, overtime pay, regular pay,\n"
    "                         holiday pay, total pay), no header, as the console's Single Save\n"
    "  --header               begin the CSV with a line of the column names as the console's\n"
    "                         report shows them (\"ID\",\"Name\",\"Dept\",\"Days\",...)\n"
    "  --statements FOLDER    also write the console's HTML pay statement of each employee to\n"
    "                         FOLDER/statement_ID.html; characters of the ID that cannot be in\n"
    "                         a file name (/ \\ : * ? \" < > |, control characters) become \"_\"\n"
    "Hours are the real time between sign-in and sign-out under the local time zone (TZ),\n"
    "also across a daylight-saving change. A FILE or statement that exists is replaced, each\n"
    "whole or not at all, and can be read by its owner and group only. Numbers take a point as\n"
    "decimal mark. A date that is not a real one, a number that is not a number or is negative,\n"
    "a range that ends before it starts, a department without employees, an ID without an\n"
    "employee, figures too large to compute exactly and a statement file name longer than the\n"
    "folder takes are refused, and nothing is written.\n",
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage (an unknown or missing option).\n",
    payroll,
};

}
