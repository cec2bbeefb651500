// ostrel-setup backup (a snapshot copy and the full integrity check of the copy) against cp followed by
// fsync, at stores of given sizes, to show the ratio and that both grow in step with the store.
//   backup_bench [MB ...]   (default 150 770)
// Each store is built in a temporary folder with 500 employees and as many history rows as make that
// size, and removed afterwards. The machine's load average is printed before and after each size.
#include "bench/bench_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Bytes a history row takes in the file with its four indexes, as measured on the generated stores.
constexpr double bytesPerRow = 132.0;

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

using bench::ChildRun;
using bench::runChild;

void fsyncFile(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY);
    fsync(fd);
    close(fd);
}

}

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const int mb = std::atoi(argv[i]);
        if (mb <= 0) {
            std::fprintf(stderr, "usage: backup_bench [MB ...]\n");
            return 2;
        }
        sizes.push_back(mb);
    }
    if (sizes.empty())
        sizes = {150, 770};

    std::printf("%8s %10s %12s %12s %8s %14s %14s %12s\n", "store MB", "rows", "cp+fsync s", "backup s", "ratio",
                "cp s/GB", "backup s/GB", "backup CPU s");
    for (const int mb : sizes) {
        const std::string folder = bench::scratchFolder("backup");
        const std::string store = folder + "/staff.db";
        const int rows = static_cast<int>(mb * 1e6 / bytesPerRow);
        bench::makeStore(store, 500, rows);
        const double megabytes = static_cast<double>(fs::file_size(store)) / 1e6;
        const std::string loadBefore = loadAverage();

        // Best of two each, taken in turns, so a busy moment of the shared machine weighs on both alike.
        double cpTime = 1e30;
        double backupTime = 1e30;
        double backupCpu = 1e30;
        for (int i = 0; i < 2; ++i) {
            const std::string cpCopy = folder + "/cp.db";
            const std::string copy = folder + "/copy.db";
            auto start = Clock::now();
            runChild({"/bin/cp", store, cpCopy});
            fsyncFile(cpCopy);
            cpTime = std::min(cpTime, bench::seconds(Clock::now() - start));
            fs::remove(cpCopy);

            start = Clock::now();
            const ChildRun backup = runChild({OSTREL_SETUP_PATH, "backup", "--db", store, copy});
            const double took = bench::seconds(Clock::now() - start);
            if (backup.status != 0) {
                std::printf("  backup failed (exit %d)\n", backup.status);
            } else {
                backupTime = std::min(backupTime, took);
                backupCpu = std::min(backupCpu, backup.cpuSeconds);
            }
            fs::remove(copy);
        }
        std::printf("%8.0f %10d %12.2f %12.2f %8.2f %14.2f %14.2f %12.2f\n", megabytes, rows, cpTime, backupTime,
                    backupTime / cpTime, cpTime / megabytes * 1000, backupTime / megabytes * 1000, backupCpu);
        std::printf("         load average before %s, after %s\n", loadBefore.c_str(), loadAverage().c_str());
        std::fflush(stdout);
        fs::remove_all(folder);
    }
    return 0;
}
