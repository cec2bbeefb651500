#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace setuptool {

inline const std::string tool = std::string(OSTREL_RUN_DIR) + "/ostrel-setup";

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Runs the setup tool with shell-quoted arguments; standard output and error are kept apart.
inline Outcome runTool(const std::string& args)
{
    const std::string command = tool + " " + args + " < /dev/null > tool.out 2> tool.err";
    const int raw = std::system(command.c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile("tool.out"), readFile("tool.err")};
    std::filesystem::remove("tool.out");
    std::filesystem::remove("tool.err");
    return o;
}

/// Starts the setup tool with a file on its standard input and its output (both streams) in another, by
/// default neither; the caller waits for it with waitpid.
inline pid_t startTool(const std::vector<std::string>& args, const std::string& input = "/dev/null",
                       const std::string& output = "/dev/null")
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

/// Every file and folder under the working directory with its size, one a line.
inline std::string listing()
{
    std::vector<std::string> entries;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".", ec)) {
        const std::string name = entry.path().lexically_relative(".").string();
        const bool file = entry.is_regular_file(ec) && !entry.is_symlink(ec);
        entries.push_back(name + (file ? " " + std::to_string(entry.file_size(ec)) : ""));
    }
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const auto& e : entries)
        text += e + "\n";
    return text;
}

/// Runs a script of statements on a store through its own connection; fails the test on any error.
inline void execScript(const std::string& file, const std::string& script)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << script;
}

/// A refusal: the exit status, a part of what standard error says, and a folder left as it was.
struct Refusal
{
    const char* what;
    std::string args;
    int status;
    std::string message;
};

inline void expectRefusal(const Refusal& c)
{
    const std::string before = listing();
    const Outcome o = runTool(c.args);
    EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(o.out, "") << c.what;
    EXPECT_EQ(listing(), before) << c.what << " leaves the folder as it was";
}

}
