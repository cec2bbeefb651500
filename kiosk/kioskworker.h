#pragma once

#include "kiosk/kiosktext.h"

#include <chrono>
#include <functional>
#include <string>
#include <memory>

/// The kiosk's one thread for the store: punches and reads run here in the order they were asked for, so
/// the window thread never waits on the store. On a server store it also keeps the scans it could not
/// deliver in the punch journal and sends them, in scan order, as soon as the server answers.
/// It never touches a window: whoever asks passes a function that carries the answer back.
class KioskWorker
{
public:
    explicit KioskWorker(std::string storeName, std::string journalPath);
    /// Drops what has not started and delivers nothing more. A store call still running is waited for a
    /// moment and then left to end on its own, so closing the kiosk never hangs on a server that is away.
    ~KioskWorker();
    KioskWorker(const KioskWorker&) = delete;
    KioskWorker& operator=(const KioskWorker&) = delete;

    /// Runs job on the worker after everything asked for before it.
    void run(std::function<void()> job);

    /// Runs work on the worker in turn, then deliver, unless the worker was ended meanwhile.
    void fetch(std::function<void()> work, std::function<void()> deliver);

    /// Punches the ID scanned at scanStamp; done gets the report on the worker thread, unless the worker
    /// was ended first.
    void punch(std::string id, std::string scanStamp, std::function<void(const kiosktext::PunchReport&)> done);

    /// How often kept scans are offered to a server that was away.
    void setResendInterval(std::chrono::milliseconds interval);

    struct State;

private:
    std::shared_ptr<State> state_; // shared with the thread, which may outlive this object
};
