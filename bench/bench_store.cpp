#include "bench/bench_store.h"

#include "store/connection.h"
#include "store/schema.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace bench {

std::string employeeId(int n)
{
    return std::to_string(10000 + n);
}

void makeStore(const std::string& file, int employees, const std::function<void(store::Connection&)>& addRows)
{
    std::string error;
    if (store::createSchema(file, error) != 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", file.c_str(), error.c_str());
        std::exit(1);
    }
    store::Connection c(file);
    store::Transaction t(c);
    for (int e = 0; e < employees; ++e) {
        c.run("insert into staff values (?, ?, ?)",
              {employeeId(e), "Employee " + std::to_string(e), "Dept " + std::to_string(e % 10)});
        c.run("insert into time_io values (?, '', '', '', '', '')", {employeeId(e)});
    }
    addRows(c);
    if (t.commit() != 0) {
        std::fprintf(stderr, "cannot fill %s\n", file.c_str());
        std::exit(1);
    }
}

void makeStore(const std::string& file, int employees, int historyRows)
{
    makeStore(file, employees, [&](store::Connection& c) {
        for (int r = 0; r < historyRows / 2; ++r) {
            const std::string id = employeeId(r % employees);
            const int day = r / employees;
            char date[16];
            std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + (day / 28) % 12, 1 + day % 28);
            c.run("insert into logs_time_io values (?, ?, '08:00:00', '', '', '')", {id, date});
            c.run("insert into logs_time_io values (?, ?, '08:00:00', ?, '16:30:00', '')", {id, date, date});
        }
    });
}

std::string scratchFolder(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / ("ostrel-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}
