// One time zone per store: every entrance stamps and every payroll pays on the store's clock, whatever
// zone the program's own machine keeps; a store without a zone takes the first writer's, once.
#include "domain/payroll_time.h"
#include "domain/timezone.h"
#include "store/connection.h"
#include "store/db.h"
#include "store/store_zone.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Zone = std::shared_ptr<const payroll::TimeZone>;

Zone berlin()
{
    auto zone = payroll::TimeZone::named("Europe/Berlin");
    EXPECT_TRUE(zone);
    return zone;
}

void setZone(const std::string& name)
{
    store::Connection connection(currentStore());
    std::string error;
    ASSERT_EQ(store::writeZone(connection, name, error), 0) << error;
}

std::string storedZone()
{
    store::Connection connection(currentStore());
    std::string name;
    EXPECT_EQ(store::readZoneName(connection, name), 0);
    return name;
}

/// The real instant of a stamp on the store's clock (Berlin), the earlier where it is ambiguous.
long long instantOf(const std::string& date, const std::string& time)
{
    const auto wall = payroll::parseMoment(date, time);
    EXPECT_TRUE(wall) << date << " " << time;
    payroll::LocalTime clock(berlin());
    return wall ? clock.instant(*wall, payroll::Reading::earlier) : 0;
}

long long unixNow()
{
    return static_cast<long long>(std::time(nullptr));
}

/// One punch as an entrance whose machine keeps the zone tz makes it.
SQLiteDB punchAt(const char* tz, const std::string& id)
{
    LocalZone zone(tz);
    SQLiteDB db(currentStore());
    db.updateTimeDate(id);
    EXPECT_EQ(db.resultCode, 0) << tz;
    return db;
}

std::vector<std::string> payAll(const char* tz, const std::string& from, const std::string& to)
{
    LocalZone zone(tz);
    SQLiteDB db(currentStore());
    db.setCalPayDept("All Employees");
    db.setCalPayRounding("3");
    db.setCalPayOTHoli(false);
    db.calculatePay(from, to, "10", "15", "8");
    EXPECT_EQ(db.resultCode, 0) << tz;
    return db.results;
}

class StoreZoneTest : public EngineTest
{
};

}

// Entrances on UTC and on New York time write the same wall clock: Berlin's.
TEST_P(StoreZoneTest, EveryEntranceStampsOnTheStoresClock)
{
    setZone("Europe/Berlin");
    addEmployee("E1", "Ann", "Sales");
    addEmployee("E2", "Ben", "Sales");
    for (const auto& [tz, id] : {std::pair<const char*, const char*>{"UTC", "E1"}, {"America/New_York", "E2"}}) {
        const long long before = unixNow();
        const SQLiteDB db = punchAt(tz, id);
        const long long after = unixNow();
        ASSERT_EQ(db.punchStatus, punchSignedIn) << tz;
        const long long stamped = instantOf(db.dateIn, db.timeIn);
        EXPECT_GE(stamped, before - 1) << tz << ": " << db.dateIn << " " << db.timeIn;
        EXPECT_LE(stamped, after + 1) << tz << ": " << db.dateIn << " " << db.timeIn;
    }
}

// In at a UTC entrance, out at a New York one a minute later (and the reverse): a minute, not five hours.
TEST_P(StoreZoneTest, AShiftAcrossEntrancesInTwoZonesPaysItsRealLength)
{
    setZone("Europe/Berlin");
    addEmployee("E1", "Ann", "Sales");
    addEmployee("E2", "Ben", "Sales");
    for (const auto& [in, out, id] : {std::tuple<const char*, const char*, const char*>{"UTC", "America/New_York", "E1"},
                                      {"America/New_York", "UTC", "E2"}}) {
        punchAt(in, id);
        // The sign-in moved a minute back on the store's clock, as if made a minute ago.
        const auto record = sql("select date_in, time_in from time_io where id = ?", {id});
        ASSERT_EQ(record.size(), 2u);
        const payroll::Stamp earlier = payroll::stampAt(*berlin(), instantOf(record[0], record[1]) - 60);
        sql("update time_io set date_in = ?, time_in = ? where id = ?", {earlier.date, earlier.time, id});
        sql("update logs_time_io set date_in = ?, time_in = ? where id = ?", {earlier.date, earlier.time, id});
        const auto started = std::chrono::steady_clock::now();
        const SQLiteDB db = punchAt(out, id);
        const long long between = std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::steady_clock::now() - started).count();
        ASSERT_EQ(db.punchStatus, punchSignedOut);
        const long long length = instantOf(db.dateOut, db.timeOut) - instantOf(db.dateIn, db.timeIn);
        EXPECT_GE(length, 59) << in << " to " << out;
        EXPECT_LE(length, 61 + between) << in << " to " << out;
    }
    // Every payroll, whatever its own zone, pays both the same minute.
    const std::string today = payroll::stampAt(*berlin(), unixNow()).date;
    const std::string from = payroll::dateText(*payroll::parseDate(today) - 1);
    const std::string to = payroll::dateText(*payroll::parseDate(today) + 1);
    const auto utcPay = payAll("UTC", from, to);
    ASSERT_EQ(utcPay.size(), 22u);
    for (size_t row = 0; row < 2; ++row) {
        const double hours = std::stod(utcPay[row * 11 + 4]);
        EXPECT_GE(hours, 0.016) << utcPay[row * 11];
        EXPECT_LE(hours, 0.02) << utcPay[row * 11];
    }
    EXPECT_EQ(payAll("America/New_York", from, to), utcPay);
    EXPECT_EQ(payAll("Asia/Tokyo", from, to), utcPay);
}

// The nights the clocks change in Berlin pay the time that really passed, read from the zone files,
// by programs whose own zones change on other nights or never.
TEST_P(StoreZoneTest, ClockChangeNightsPayTheRealElapsedTime)
{
    setZone("Europe/Berlin");
    addEmployee("E1", "Ann", "Sales");
    addEmployee("E2", "Ben", "Sales");
    addEmployee("E3", "Cy", "Sales");
    sql("insert into logs_time_io values ('E1', '2024-03-30', '22:00:00', '2024-03-31', '06:00:00', '')");
    sql("insert into logs_time_io values ('E2', '2024-10-26', '22:00:00', '2024-10-27', '06:00:00', '')");
    // In during the repeated hour's first pass, out during its second: the earlier sign-in, the later sign-out.
    sql("insert into logs_time_io values ('E3', '2024-10-27', '02:15:00', '2024-10-27', '02:45:00', '')");
    for (const char* tz : {"UTC", "America/New_York", "Australia/Sydney"}) {
        const auto cells = payAll(tz, "2024-01-01", "2024-12-31");
        ASSERT_EQ(cells.size(), 33u) << tz;
        EXPECT_EQ(cells[4], "7.000") << tz << ": spring night";
        EXPECT_EQ(cells[11 + 4], "9.000") << tz << ": autumn night";
        EXPECT_EQ(cells[22 + 4], "1.500") << tz << ": the repeated hour";
    }
}

// A store of an older version takes the zone of the first program that opens it for writing, once.
TEST_P(StoreZoneTest, AStoreWithoutAZoneAdoptsTheFirstWritersOnce)
{
    ASSERT_EQ(storedZone(), "");
    store::ZoneSettling first;
    {
        LocalZone zone(":America/New_York");
        first = store::settleZone(currentStore());
    }
    EXPECT_EQ(first.code, 0);
    EXPECT_TRUE(first.adopted);
    EXPECT_EQ(first.storeZone, "America/New_York");
    EXPECT_NE(store::zoneNotice(first).find("America/New_York"), std::string::npos) << store::zoneNotice(first);

    store::ZoneSettling second;
    {
        LocalZone zone("UTC");
        second = store::settleZone(currentStore());
    }
    EXPECT_FALSE(second.adopted);
    EXPECT_EQ(second.storeZone, "America/New_York");
    EXPECT_EQ(store::zoneNotice(second),
              "This program's time zone is UTC; punches and payroll use the store's, America/New_York.");
    {
        LocalZone zone("America/New_York");
        EXPECT_EQ(store::zoneNotice(store::settleZone(currentStore())), "");
    }
    EXPECT_EQ(sql("select count(*) from config where key = 'timezone'"), std::vector<std::string>{"1"});
    EXPECT_EQ(storedZone(), "America/New_York");

    // A rule is no name a store can keep: such a program stamps in its own rule and leaves the store as it is.
    sql("delete from config where key = 'timezone'");
    LocalZone zone(berlinZone);
    const store::ZoneSettling ruled = store::settleZone(currentStore());
    EXPECT_FALSE(ruled.adopted);
    EXPECT_EQ(storedZone(), "");
    EXPECT_NE(store::zoneNotice(ruled).find("did not take"), std::string::npos) << store::zoneNotice(ruled);
}

// A zone nobody knows is refused on the way in; one that got in some other way stops punches and payroll
// instead of letting them guess.
TEST_P(StoreZoneTest, UnknownZonesAreRefused)
{
    setZone("Europe/Berlin");
    for (const char* name : {"Mars/Olympus_Mons", "../../../etc/passwd", "", "Europe/Berlin'; drop table staff; --"}) {
        store::Connection connection(currentStore());
        std::string error;
        EXPECT_NE(store::writeZone(connection, name, error), 0) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_EQ(storedZone(), "Europe/Berlin");

    addEmployee("E1", "Ann", "Sales");
    sql("insert into logs_time_io values ('E1', '2024-03-30', '22:00:00', '2024-03-31', '06:00:00', '')");
    sql("update config set value = 'Mars/Olympus_Mons' where key = 'timezone'");
    SQLiteDB db(currentStore());
    db.updateTimeDate("E1");
    EXPECT_NE(db.resultCode, 0);
    EXPECT_EQ(db.punchStatus, punchNotRecorded);
    EXPECT_EQ(sql("select date_in from time_io where id = 'E1'"), std::vector<std::string>{""});
    db.setCalPayDept("All Employees");
    db.calculatePay("2024-01-01", "2024-12-31", "10", "15", "8");
    EXPECT_NE(db.resultCode, 0);
    EXPECT_TRUE(db.results.empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreZoneTest, bothEngines(), engineName);
