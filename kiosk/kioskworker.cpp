#include "kiosk/kioskworker.h"

#include "kiosk/punchjournal.h"
#include "store/connection.h"
#include "store/db.h"
#include "store/failure.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

/// How long closing the kiosk waits for a store call in progress before leaving it behind.
constexpr auto stopWait = std::chrono::milliseconds(1000);

/// A failure after which the same punch may succeed later: the server did not answer, or not in time, or
/// lost the answer to its commit.
bool storeAway(const std::string& storeName, int resultCode)
{
    const store::Failure failure = store::failureOf(storeName, resultCode);
    return failure == store::Failure::unavailable || failure == store::Failure::busy
           || failure == store::Failure::maybeDone;
}

void fill(kiosktext::PunchReport& report, const SQLiteDB& db)
{
    report.staffRow = db.results;
    report.resultCode = db.resultCode;
    report.punchStatus = db.punchStatus;
    report.repeated = db.punchRepeated;
    report.dateIn = db.dateIn;
    report.timeIn = db.timeIn;
    report.dateOut = db.dateOut;
    report.timeOut = db.timeOut;
}

}

struct KioskWorker::State
{
    State(std::string storeName, std::string journalPath)
        : store(std::move(storeName)), journal(std::move(journalPath)), onServer(store::isServerName(store))
    {
    }

    const std::string store;
    const std::string journal;
    const bool onServer;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    bool busy = false;
    bool ended = false;
    std::chrono::milliseconds resendInterval{2000};
    // Held while an answer is handed over, so none is handed over once the worker is ended.
    std::mutex delivery;
    bool journalWaiting = false; // only the worker thread reads or writes it

    void loop();
    kiosktext::PunchReport punchNow(const std::string& id, const std::string& scanStamp);
    /// Sends the kept scans in order until one cannot be delivered; fills report when the scan of that
    /// punch id is delivered. True when none is left waiting.
    bool sendJournal(const std::string& punchId = "", kiosktext::PunchReport* report = nullptr);
};

KioskWorker::KioskWorker(std::string storeName, std::string journalPath)
    : state_(std::make_shared<State>(std::move(storeName), std::move(journalPath)))
{
    // Scans kept by an earlier run go out first, before any new one.
    state_->journalWaiting = state_->onServer && !punchjournal::waiting(state_->journal).empty();
    std::thread([state = state_] { state->loop(); }).detach();
}

KioskWorker::~KioskWorker()
{
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->jobs.clear();
    state_->wake.notify_all();
    state_->idle.wait_for(lock, stopWait, [&] { return state_->ended; });
    lock.unlock();
    std::lock_guard<std::mutex> noMore(state_->delivery);
}

void KioskWorker::run(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_all();
}

void KioskWorker::fetch(std::function<void()> work, std::function<void()> deliver)
{
    State* state = state_.get();
    run([state, work = std::move(work), deliver = std::move(deliver)] {
        work();
        std::lock_guard<std::mutex> handing(state->delivery);
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->stopping)
            deliver();
    });
}

void KioskWorker::punch(std::string id, std::string scanStamp,
                        std::function<void(const kiosktext::PunchReport&)> done)
{
    State* state = state_.get();
    run([state, id = std::move(id), scanStamp = std::move(scanStamp), done = std::move(done)] {
        const kiosktext::PunchReport report = state->punchNow(id, scanStamp);
        std::lock_guard<std::mutex> handing(state->delivery);
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->stopping)
            done(report);
    });
}

void KioskWorker::setResendInterval(std::chrono::milliseconds interval)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->resendInterval = interval;
    }
    state_->wake.notify_all();
}

void KioskWorker::State::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    auto nextResend = std::chrono::steady_clock::now();
    while (!stopping) {
        if (!jobs.empty()) {
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (journalWaiting && std::chrono::steady_clock::now() >= nextResend) {
            lock.unlock();
            journalWaiting = !sendJournal();
            lock.lock();
            nextResend = std::chrono::steady_clock::now() + resendInterval;
            continue;
        }
        if (journalWaiting)
            wake.wait_until(lock, nextResend);
        else
            wake.wait(lock);
    }
    ended = true;
    idle.notify_all();
}

kiosktext::PunchReport KioskWorker::State::punchNow(const std::string& id, const std::string& scanStamp)
{
    kiosktext::PunchReport report;
    report.id = id;
    report.scanStamp = scanStamp;
    // Behind kept scans a new one waits its turn, or it could overtake an earlier scan of the same person.
    if (onServer && (journalWaiting || !punchjournal::waiting(journal).empty())) {
        const punchjournal::Entry scan{punchjournal::newPunchId(), scanStamp, id};
        if (!punchjournal::record(scan, journal)) {
            std::fprintf(stderr, "The scan could not be kept in %s\n", journal.c_str());
            report.resultCode = SQLITE_CANTOPEN;
            return report;
        }
        // Delivered now, the report holds what the store did; else the scan waits with the others.
        report.recorded = true;
        journalWaiting = !sendJournal(scan.punchId, &report);
        return report;
    }

    // The id goes with the live punch too: one the server took after the kiosk gave up waiting for it is not
    // applied again when the journal sends it.
    const std::string punchId = onServer ? punchjournal::newPunchId() : std::string();
    SQLiteDB db(store);
    db.lookUpAndPunch(id, punchId);
    fill(report, db);
    if (onServer && storeAway(store, db.resultCode)) {
        const punchjournal::Entry scan{punchId, scanStamp, id};
        if (punchjournal::record(scan, journal)) {
            journalWaiting = true;
            report = kiosktext::PunchReport{};
            report.id = id;
            report.scanStamp = scanStamp;
            report.recorded = true;
        } else {
            std::fprintf(stderr, "The scan could not be kept in %s\n", journal.c_str());
        }
    }
    return report;
}

bool KioskWorker::State::sendJournal(const std::string& punchId, kiosktext::PunchReport* report)
{
    for (const punchjournal::Entry& scan : punchjournal::waiting(journal)) {
        SQLiteDB db(store);
        db.lookUpAndPunchLate(scan.id, scan.scanStamp, scan.punchId);
        if (storeAway(store, db.resultCode))
            return false;
        const bool shownNow = report != nullptr && scan.punchId == punchId;
        auto settled = punchjournal::Entry::State::sent;
        if (db.resultCode != 0) {
            std::fprintf(stderr, "The store refused the scan kept at %s\n", scan.scanStamp.c_str());
            settled = punchjournal::Entry::State::refused;
        } else if (db.results.size() < 3 && !shownNow) {
            // Whoever scanned saw it recorded and left: nobody knows of it unless the administrator is told.
            std::fprintf(stderr, "The scan of ID '%s' kept at %s was not recorded: the store has no such employee\n",
                         punchjournal::shownId(scan.id).c_str(), scan.scanStamp.c_str());
            settled = punchjournal::Entry::State::unknown;
        }
        // Once the store has it, a failure to note so only sends it again, which the store ignores.
        if (!punchjournal::settle(scan.punchId, settled, journal))
            return false;
        if (shownNow) {
            fill(*report, db);
            report->recorded = false;
        }
    }
    return true;
}
