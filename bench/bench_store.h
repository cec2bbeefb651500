#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace store {
class Connection;
}

namespace bench {

/// A new store with this many employees with Empty open records, then whatever addRows writes, all in
/// one transaction. Exits with a message when the file cannot be made.
void makeStore(const std::string& file, int employees, const std::function<void(store::Connection&)>& addRows);

/// The kiosk store of a busy workplace: this many employees with Empty open records, and history rows
/// (a sign-in row and a complete row per shift, one shift a day per employee going back in time).
/// Exits with a message when the file cannot be made.
void makeStore(const std::string& file, int employees, int historyRows);

/// The ID of generated employee n.
std::string employeeId(int n);

/// A new empty folder under the system's temporary folder, named for this benchmark and process.
std::string scratchFolder(const std::string& name);

/// A program run to its end, measured from outside.
struct ChildRun
{
    int status = -1;
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user and system time of the program, which a busy machine does not stretch
    long peakKb = 0;
};

/// Runs a program (its path first) with its standard output to outFile.
ChildRun runChild(const std::vector<std::string>& args, const std::string& outFile = "/dev/null");

inline double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

}
