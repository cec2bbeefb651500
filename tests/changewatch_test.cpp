// The store's change watch: a poller may skip its read only when nothing can have been written since.
#include "store/changewatch.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Short enough for a test; still far above the file time step of the file systems tests run on.
constexpr auto testTimeStep = 100ms;

/// Clocks the test moves: the steady one only when told, the wall clock as the computer's unless held.
struct TestClocks
{
    std::chrono::steady_clock::time_point steady = std::chrono::steady_clock::now();
    std::function<std::int64_t()> heldWall; // when set, the wall clock's answer

    store::ChangeWatch::Clocks clocks()
    {
        const store::ChangeWatch::Clocks real = store::ChangeWatch::realClocks();
        return {[this] { return steady; }, [this, real] { return heldWall ? heldWall() : real.wallNs(); }};
    }
};

class ChangeWatchTest : public StoreTest
{
protected:
    /// A watch that has read the store once the files have been quiet for longer than the time step.
    std::unique_ptr<store::ChangeWatch> settledWatch(std::chrono::milliseconds longestTrust = std::chrono::hours(1))
    {
        std::this_thread::sleep_for(testTimeStep * 2);
        auto watch = std::make_unique<store::ChangeWatch>("staff.db", longestTrust, testTimeStep, clocks_.clocks());
        EXPECT_FALSE(watch->unchanged()) << "nothing has been read yet";
        watch->readDone(true);
        EXPECT_TRUE(watch->unchanged()) << "a quiet store after a good read";
        return watch;
    }

    TestClocks clocks_;
};

TEST_F(ChangeWatchTest, EveryKindOfChangeIsNoticed)
{
    struct Case
    {
        const char* label;
        std::function<void()> change;
        const char* journalMode = "WAL";
    };
    const Case cases[] = {
        {"level written", [] { sql("update config set value = '8' where key = 'syspolicy'"); }},
        {"level written to a store without WAL",
         [] { sql("update config set value = '8' where key = 'syspolicy'"); }, "DELETE"},
        {"store removed", [] { removeStore(); }},
        {"store replaced by a copy with the same size and time",
         [] {
             fs::copy_file("staff.db", "copy.db");
             fs::last_write_time("copy.db", fs::last_write_time("staff.db"));
             fs::rename("copy.db", "staff.db");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        removeStore();
        makeStore();
        sql(std::string("PRAGMA journal_mode = ") + c.journalMode);
        auto watch = settledWatch();

        c.change();

        EXPECT_FALSE(watch->unchanged());
    }
}

TEST_F(ChangeWatchTest, ReadsThatEarnNoTrust)
{
    struct Case
    {
        const char* label;
        std::function<void()> before; // runs just before the read
        bool readSucceeds;
        bool readAtTheWrite = false; // the wall clock stands at the store's newest file time when it is read
    };
    const Case cases[] = {
        // A write within one file time step of the read could be followed by another under the same time.
        {"read right after a write", [] { sql("update config set value = '2' where key = 'syspolicy'"); }, true,
         true},
        {"read that failed", [] {}, false},
        {"no store to read", [] { fs::remove("staff.db"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        removeStore();
        makeStore();
        std::this_thread::sleep_for(testTimeStep * 2);
        clocks_.heldWall = nullptr;
        if (c.readAtTheWrite)
            clocks_.heldWall = [] { return store::ChangeWatch::stampOf("staff.db").newestNs(); };
        store::ChangeWatch watch("staff.db", std::chrono::hours(1), testTimeStep, clocks_.clocks());

        c.before();
        EXPECT_FALSE(watch.unchanged());
        watch.readDone(c.readSucceeds);

        EXPECT_FALSE(watch.unchanged()) << "nothing written since, but the read proved nothing";
    }
}

TEST_F(ChangeWatchTest, TrustRunsOutSoAMissedChangeIsStillReadInTime)
{
    auto watch = settledWatch(300ms);
    clocks_.steady += 400ms;
    EXPECT_FALSE(watch->unchanged());
    watch->readDone(true);
    EXPECT_TRUE(watch->unchanged()) << "trusted again after the fresh read";
}

}
