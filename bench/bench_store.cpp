/*
 * Builds throwaway stores and runs child programs for the benchmarks. A caller takes a folder from
 * scratchFolder, fills a store in it with one of the makeStore overloads, then times work against
 * that file. The overload that takes a row count hands a row writer to the one that takes a
 * callback, so staff, open records and history are committed together.
 */
#include "bench/bench_store.h"

#include "store/connection.h"
#include "store/schema.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

ChildRun runChild(const std::vector<std::string>& args, const std::string& outFile)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, so its pending text is not written twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, so earlier children add nothing to its figures.
    wait4(pid, &status, 0, &usage);
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    ChildRun r;
    // A child ended by a signal has no exit code and counts as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.seconds = seconds(std::chrono::steady_clock::now() - start);
    r.cpuSeconds = cpu(usage.ru_utime) + cpu(usage.ru_stime);
    r.peakKb = usage.ru_maxrss;
    return r;
}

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
        // Each pass writes one shift as two rows, so 250000 rows are 125000 shifts and an odd
        // count loses one.
        for (int r = 0; r < historyRows / 2; ++r) {
            const std::string id = employeeId(r % employees);
            const int day = r / employees;
            char date[16];
            // Months stop at day 28, so every date exists: with 500 employees, r = 14000 is day
            // 28, written as 2025-02-01. After 336 days the dates repeat.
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
