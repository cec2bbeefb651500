// A staff list of 10,000 employees imported from a CSV file through CSV and massAddStaff, then deleted
// with massDeleteStaff, in a store that already holds 500 employees and 250,000 history rows; against
// the floor: the same rows written in one plain transaction on one connection with prepared statements.
//   mass_bench [employees]
#include "domain/CSV.h"
#include "bench/bench_store.h"
#include "store/db.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::seconds;
using Clock = std::chrono::steady_clock;

/// The reader writes a line per record to standard output; the console's user never sees it either.
class QuietStdout
{
public:
    // Keeps a duplicate of the real standard output, then points the descriptor at /dev/null, so
    // output from both stdio and iostreams is dropped. The flush comes first so that text printf
    // has already buffered still reaches the real output.
    QuietStdout() : saved_(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    // Flushes both libraries while the descriptor still leads to /dev/null; after the restore, the
    // buffered lines would show up on the real output.
    ~QuietStdout()
    {
        std::cout.flush();
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    // Owned duplicate of the original descriptor, closed once it has been put back.
    int saved_;
};

/// The same rows in one transaction, prepared once; the work no list operation can do with less.
double floorSeconds(const std::string& file, const std::vector<std::string>& cells, bool add)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Indexed by the add flag: false picks the deletes, true the inserts.
    const char* const statements[2][2] = {
        {"delete from staff where id = ?1", "delete from time_io where id = ?1"},
        {"insert into staff values (?1, ?2, ?3)", "insert into time_io values (?1, '', '', '', '', '')"}};
    sqlite3_stmt* prepared[2] = {};
    for (int i = 0; i < 2; ++i)
        sqlite3_prepare_v2(db, statements[add][i], -1, &prepared[i], nullptr);

    const auto start = Clock::now();
    // Takes the write lock at the start, and the single commit spreads its cost over all the rows.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Cells come in threes (ID, name, department); an incomplete group at the end is left out, so
    // no read goes past the vector.
    for (size_t r = 0; r + 3 <= cells.size(); r += 3) {
        for (sqlite3_stmt* s : prepared) {
            // The statement's own parameter count decides how much of the row is bound: three
            // cells for the staff insert, only the ID for the other three statements.
            // SQLITE_STATIC makes no copy, which holds because cells outlives every step.
            for (int p = 1; p <= sqlite3_bind_parameter_count(s); ++p)
                sqlite3_bind_text(s, p, cells[r + p - 1].c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(s) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(s);
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    // The commit is inside the measured time; opening the file and preparing the statements are
    // not.
    const double took = seconds(Clock::now() - start);
    for (sqlite3_stmt* s : prepared)
        sqlite3_finalize(s);
    sqlite3_close(db);
    return took;
}

// Gives -1 when the query returns nothing, which matches no expected count. The table name is
// pasted into the SQL, so pass a fixed name.
long long count(const std::string& file, const char* table)
{
    SQLiteDB db(file);
    db.exe(std::string("select count(*) from ") + table);
    return db.results.empty() ? -1 : std::atoll(db.results[0].c_str());
}

}

int main(int argc, char** argv)
{
    const int listSize = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::string folder = bench::scratchFolder("mass-bench");
    const std::string file = folder + "/staff.db";
    const std::string listFile = folder + "/staff_list.csv";

    bench::makeStore(file, 500, 250000);
    std::vector<std::string> list;
    std::vector<std::string> ids;
    for (int n = 0; n < listSize; ++n) {
        // The leading N keeps these IDs apart from the store's own, which run from 10000 to 10499.
        const std::string id = "N" + std::to_string(100000 + n);
        list.insert(list.end(), {id, "New Employee " + std::to_string(n), "Dept " + std::to_string(n % 12)});
        ids.push_back(id);
    }
    if (!CSV().write(listFile, list, 3)) {
        std::fprintf(stderr, "cannot write %s\n", listFile.c_str());
        return 1;
    }
    std::printf("store: 500 employees, 250000 history rows; list: %d employees in a CSV file\n", listSize);

    auto start = Clock::now();
    std::vector<std::string> cells;
    {
        // The scope ends before the next printf, so standard output is back by then.
        QuietStdout quiet;
        cells = CSV(listFile).cells;
    }
    const double read = seconds(Clock::now() - start);
    // Opened between the two timings, so its cost falls into neither.
    SQLiteDB db(file);
    start = Clock::now();
    db.massAddStaff(cells);
    const double added = seconds(Clock::now() - start);
    if (db.resultCode != 0 || !db.refused.empty() || count(file, "staff") != 500 + listSize)
        return std::fprintf(stderr, "import failed\n"), 1;

    start = Clock::now();
    db.massDeleteStaff(ids, false);
    const double deleted = seconds(Clock::now() - start);
    // Both tables must be back at 500 rows, so the floor starts from the same staff as the import
    // did.
    if (db.resultCode != 0 || !db.refused.empty() || count(file, "staff") != 500 || count(file, "time_io") != 500)
        return std::fprintf(stderr, "mass delete failed\n"), 1;

    // The add has to run before the delete, which removes exactly the rows the add wrote.
    const double floorAdd = floorSeconds(file, list, true);
    const double floorDelete = floorSeconds(file, list, false);
    if (count(file, "staff") != 500)
        return std::fprintf(stderr, "floor left rows behind\n"), 1;

    std::printf("import  (CSV read %.0f ms + massAddStaff %.0f ms): %7.0f ms   floor %6.0f ms   ratio %.2f\n",
                read * 1e3, added * 1e3, (read + added) * 1e3, floorAdd * 1e3, (read + added) / floorAdd);
    std::printf("delete  (massDeleteStaff):                        %7.0f ms   floor %6.0f ms   ratio %.2f\n",
                deleted * 1e3, floorDelete * 1e3, deleted / floorDelete);

    std::filesystem::remove_all(folder);
    return 0;
}
