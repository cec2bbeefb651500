#include "db.h"
#include "temp_store.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string tool = std::string(OSTREL_RUN_DIR) + "/ostrel-setup";

struct Outcome
{
    int status;
    std::string output; // standard output and standard error together
};

/// Runs the setup tool with the given arguments, feeding input on its standard input.
Outcome runTool(const std::string& args, const std::string& input = "")
{
    std::ofstream("input.txt", std::ios::binary) << input;
    const std::string command = tool + " " + args + " < input.txt > output.txt 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in("output.txt");
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

/// Runs the setup tool on a pseudo terminal, typing each line when asked.
Outcome runOnTerminal(const std::string& args, const std::vector<std::string>& lines)
{
    std::ofstream script("answer_prompts.py");
    script << "import os, pty, sys\n"
              "pid, fd = pty.fork()\n"
              "if pid == 0:\n"
              "    os.execv(sys.argv[1], [sys.argv[1]] + sys.argv[2].split())\n"
              "out = b''\n"
              "answers = sys.argv[3:]\n"
              "import select, signal, time\n"
              "deadline = time.time() + 30\n"
              "while True:\n"
              "    ready, _, _ = select.select([fd], [], [], max(0, deadline - time.time()))\n"
              "    if not ready:\n"
              "        os.kill(pid, signal.SIGKILL)\n"
              "        break\n"
              "    try:\n"
              "        chunk = os.read(fd, 1024)\n"
              "    except OSError:\n"
              "        break\n"
              "    if not chunk:\n"
              "        break\n"
              "    out += chunk\n"
              "    if chunk.rstrip().endswith(b':') and answers:\n"
              "        os.write(fd, answers.pop(0).encode() + b'\\n')\n"
              "_, status = os.waitpid(pid, 0)\n"
              "sys.stdout.write(out.decode(errors='replace'))\n"
              "sys.exit(os.waitstatus_to_exitcode(status))\n";
    script.close();
    std::string command = "python3 answer_prompts.py " + tool + " '" + args + "'";
    for (const auto& line : lines)
        command += " '" + line + "'";
    command += " > output.txt 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in("output.txt");
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

class SetupToolTest : public ::testing::Test
{
protected:
    TempDir dir_;
};

TEST_F(SetupToolTest, InitCreatesAReadyStoreFromStandardInput)
{
    const Outcome out = runTool("init --password-stdin", "Open Sesame\n");
    ASSERT_EQ(out.status, 0) << out.output;

    SQLiteDB db("staff.db");
    EXPECT_TRUE(db.isAdminPWValid("Open Sesame"));
    EXPECT_FALSE(db.isAdminPWValid("Open Sesame\n"));
    EXPECT_EQ(db.getSysPolicyLevel(), 1);
    EXPECT_TRUE(sql("select * from staff").empty());
    EXPECT_EQ(sql("pragma journal_mode")[0], "wal");
    for (const char* table : {"staff", "time_io", "logs_time_io", "holi", "config", "temp"})
        EXPECT_EQ(sql("select count(*) from sqlite_master where type = 'table' and name = ?", {table})[0], "1")
            << table;
}

TEST_F(SetupToolTest, InitWithSampleDataCanPunchAtOnce)
{
    ASSERT_EQ(runTool("init --db sample.db --password-stdin --sample-data", "pw\n").status, 0);
    const auto depts = sql("select distinct dept from staff order by dept", {}, "sample.db");
    EXPECT_EQ(depts.size(), 2u);
    EXPECT_EQ(sql("select count(*) from staff", {}, "sample.db"), sql("select count(*) from time_io", {}, "sample.db"));
    EXPECT_FALSE(sql("select * from holi", {}, "sample.db").empty());

    const std::string id = sql("select id from staff limit 1", {}, "sample.db")[0];
    SQLiteDB db("sample.db");
    db.updateTimeDate(id);
    EXPECT_EQ(db.punchStatus, 1);
}

TEST_F(SetupToolTest, RefusalsExitNonZeroAndChangeNothing)
{
    std::ofstream("existing.db") << "precious";
    std::filesystem::create_directory("folder");
    const struct { const char* what; const char* args; const char* input; int status; } cases[] = {
        {"existing file", "init --db existing.db --password-stdin", "pw\n", 1},
        {"empty password", "init --password-stdin", "\n", 1},
        {"no password at all", "init --password-stdin", "", 1},
        {"folder that does not exist", "init --db no/such/folder/staff.db --password-stdin", "pw\n", 1},
        {"a folder as the store", "init --db folder --password-stdin", "pw\n", 1},
        {"no terminal and no --password-stdin", "init", "pw\npw\n", 1},
        {"passwd on a missing store", "passwd --password-stdin", "pw\n", 1},
        {"passwd on a file that is not a store", "passwd --db existing.db --password-stdin", "pw\n", 1},
        {"unknown command", "frobnicate", "", 2},
        {"no command", "", "", 2},
        {"--db without a name", "init --db", "", 2},
    };
    for (const auto& c : cases) {
        const Outcome out = runTool(c.args, c.input);
        EXPECT_EQ(out.status, c.status) << c.what << ": " << out.output;
        EXPECT_FALSE(out.output.empty()) << c.what << " says why";
        EXPECT_FALSE(std::filesystem::exists("staff.db")) << c.what;
    }
    std::ifstream in("existing.db");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
}

TEST_F(SetupToolTest, InitSetsUpTheEmptyFileAProgramLeavesWhenNoStoreExists)
{
    SQLiteDB kiosk("staff.db");
    EXPECT_EQ(kiosk.getSysPolicyLevel(), 0);
    ASSERT_TRUE(std::filesystem::exists("staff.db"));
    ASSERT_EQ(std::filesystem::file_size("staff.db"), 0u);

    const Outcome out = runTool("init --password-stdin", "pw\n");
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid("pw"));
    EXPECT_EQ(SQLiteDB("staff.db").getSysPolicyLevel(), 1);
}

TEST_F(SetupToolTest, StoreMadeWhileThePasswordIsTypedIsLeftAlone)
{
    // The password arrives after another store has appeared under the same name.
    const std::string command = "(sleep 1; echo pw) | " + tool
                                + " init --password-stdin > output.txt 2>&1 & sleep 0.4; echo precious > staff.db; wait $!";
    const int raw = std::system(("bash -c '" + command + "'").c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    std::ifstream in("staff.db");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "precious");
}

TEST_F(SetupToolTest, PasswdReplacesThePassword)
{
    ASSERT_EQ(runTool("init --password-stdin", "old\n").status, 0);
    const Outcome out = runTool("passwd --password-stdin", "new\r\n");
    ASSERT_EQ(out.status, 0) << out.output;
    SQLiteDB db("staff.db");
    EXPECT_TRUE(db.isAdminPWValid("new"));
    EXPECT_FALSE(db.isAdminPWValid("old"));
    EXPECT_EQ(runTool("passwd --password-stdin", "\n").status, 1);
    EXPECT_TRUE(db.isAdminPWValid("new")) << "a refused change leaves the password";
}

TEST_F(SetupToolTest, TerminalAsksTwiceWithoutEcho)
{
    const Outcome same = runOnTerminal("init", {"Secret 1", "Secret 1"});
    ASSERT_EQ(same.status, 0) << same.output;
    EXPECT_EQ(same.output.find("Secret 1"), std::string::npos) << "typed text is not echoed: " << same.output;
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid("Secret 1"));

    const Outcome differ = runOnTerminal("passwd", {"one", "two"});
    EXPECT_EQ(differ.status, 1) << differ.output;
    EXPECT_NE(differ.output.find("differ"), std::string::npos) << differ.output;
    EXPECT_TRUE(SQLiteDB("staff.db").isAdminPWValid("Secret 1"));
}

TEST_F(SetupToolTest, HelpExplainsBothCommands)
{
    const Outcome out = runTool("--help");
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.output.find("init"), std::string::npos);
    EXPECT_NE(out.output.find("passwd"), std::string::npos);
    EXPECT_NE(out.output.find("--password-stdin"), std::string::npos);
}

}
