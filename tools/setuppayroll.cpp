// payroll: the console's payroll report and pay statements, for a job that runs without a window.
#include "tools/setupcommands.h"
#include "tools/setupfiles.h"

#include "store/CSV.h"
#include "store/db.h"
#include "store/payroll_number.h"
#include "store/payroll_time.h"
#include "store/paystatement.h"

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
const size_t rowCells = 11;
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
    if (!CSV().write(std::cout, rows, static_cast<int>(rowCells)))
        return "cannot write the report to standard output";
    return {};
}

}

int payroll(const Options& options)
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
    const std::string places = options.values.count("--places") != 0 ? options.value("--places") : "2";
    if (places != "0" && places != "2" && places != "3") {
        std::cerr << "ostrel-setup: --places takes 0, 2 or 3, not '" << places << "'\n";
        return badUsage;
    }

    const std::string from = options.value("--from");
    const std::string to = options.value("--to");
    const std::string regRate = options.value("--regular-rate");
    const std::string otRate = options.value("--overtime-rate");
    const std::string regHours = options.value("--regular-hours");
    for (const std::string& problem :
         {dateProblem("--from", from), dateProblem("--to", to), numberProblem("--regular-rate", regRate),
          numberProblem("--overtime-rate", otRate), numberProblem("--regular-hours", regHours)}) {
        if (!problem.empty())
            return fail(problem);
    }
    if (to < from)
        return fail("the range ends (--to " + to + ") before it starts (--from " + from + ")");

    const std::string& db = options.db;
    if (const std::string problem = storeFileProblem(db); !problem.empty())
        return fail(problem);
    if (const std::string problem = storeContentProblem(db); !problem.empty())
        return fail(problem);

    const bool oneEmployee = options.values.count("--id") != 0;
    const bool oneDept = options.values.count("--dept") != 0;
    const std::string id = options.value("--id");
    const std::string dept = options.value("--dept");
    if (oneDept && dept == allEmployees)
        return fail(std::string("'") + allEmployees + "' is every employee, not a department; use --all");
    SQLiteDB store(db);
    if (oneEmployee) {
        store.getStaffInfo(id);
        if (store.resultCode != 0)
            return fail("cannot read " + db + ": " + reason(store.resultCode));
        if (store.results.empty())
            return fail("no employee has the ID '" + id + "'");
    } else if (oneDept) {
        store.exe("select 1 from staff where dept = ? limit 1", {dept});
        if (store.resultCode != 0)
            return fail("cannot read " + db + ": " + reason(store.resultCode));
        if (store.results.empty())
            return fail("no employee is in the department '" + dept + "'");
    }

    const std::string folder = options.value("--statements");
    if (!folder.empty()) {
        const Kind kind = look(folder).kind;
        if (kind == Kind::missing)
            return fail("the folder " + folder + " for the statements does not exist");
        if (kind != Kind::folder)
            return fail(folder + " is not a folder");
    }

    // The calls of the console's Payroll page, in its order and with its texts.
    store.setCalPayDept(oneEmployee ? specifyEmployee : oneDept ? dept : allEmployees);
    store.setCalPayRounding(places);
    const bool otHoli = !options.has("--no-holiday-overtime");
    store.setCalPayOTHoli(otHoli);
    if (oneEmployee)
        store.calculatePay(id, from, to, regRate, otRate, regHours);
    else
        store.calculatePay(from, to, regRate, otRate, regHours);
    if (store.resultCode == payroll::tooLargeCode)
        return fail("the figures are too large to compute exactly (see --regular-rate, --overtime-rate and "
                    "--regular-hours); nothing was written");
    if (store.resultCode != 0)
        return fail("cannot compute the payroll from " + db + ": " + reason(store.resultCode));
    const std::vector<std::string> rows = store.results;
    const size_t employees = rows.size() / rowCells;

    // Every statement's name is checked before anything is written, so a run never stops half way:
    // two IDs that clean to one file name would leave only the last statement, and a name too long fails.
    std::vector<std::string> statementFiles;
    if (!folder.empty()) {
        const std::string base = (std::filesystem::path(folder) / "statement").string();
        const size_t limit = paystatement::fileNameLimit(folder);
        // writeWhole fills each file first under a hidden, longer name beside it, which must fit too.
        const size_t extra = tempNameExtra("payroll");
        const size_t longest = limit > extra ? limit - extra : 0;
        std::map<std::string, std::string> idOf;
        for (size_t r = 0; r < employees; ++r) {
            const std::string& rowId = rows[r * rowCells];
            statementFiles.push_back(paystatement::statementFileName(base, rowId));
            const size_t bytes = paystatement::fileNameBytes(statementFiles.back());
            if (bytes > longest)
                return fail("the ID '" + rowId + "' makes its pay statement's file name " + std::to_string(bytes)
                            + " bytes long, more than the " + std::to_string(longest) + " it can have in " + folder
                            + "; nothing was written");
            const auto [at, added] = idOf.emplace(sameFileKey(statementFiles.back()), rowId);
            if (!added)
                return fail("the IDs '" + at->second + "' and '" + rowId + "' would both be written to "
                            + statementFiles.back() + "; nothing was written");
        }
    }

    const std::string csvFile = options.value("--csv");
    // What killed runs left beside the files this run writes goes first.
    if (!csvFile.empty())
        clearLeftovers(folderOf(csvFile), "payroll");
    if (!folder.empty())
        clearLeftovers(folder, "payroll");
    if (csvFile.empty()) {
        if (const std::string problem = csvToStandardOutput(rows); !problem.empty())
            return fail(problem);
    } else {
        const std::string problem = writeWhole(csvFile, "payroll", fileMode, [&rows](const std::string& temp) {
            return CSV().write(temp, rows, static_cast<int>(rowCells));
        });
        if (!problem.empty())
            return fail(problem + "; nothing was written");
    }

    const std::string otHoliText = otHoli ? "Yes" : "No";
    for (size_t r = 0; r < statementFiles.size(); ++r) {
        const std::vector<std::string> row(rows.begin() + static_cast<long>(r * rowCells),
                                           rows.begin() + static_cast<long>((r + 1) * rowCells));
        const std::string html = paystatement::statement(row, regRate, otRate, otHoliText);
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
        if (!folder.empty())
            std::cout << ", with " << statementFiles.size() << " pay statements in " << folder;
        std::cout << ".\n";
    }
    return ok;
}

}
