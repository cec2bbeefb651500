#pragma once

#include <string>
#include <vector>

/// Scans the kiosk took while its server store was away, kept on the kiosk's own disk until the store has
/// them. One line per scan, appended and synced (file and folder) before the kiosk says anything; a line
/// for each scan the store confirmed is appended after it; a line cut short by a power cut is no line.
namespace punchjournal {

/// The journal's file, beside store.conf in the folder the programs run in.
inline constexpr const char* journalFileName = "punch.journal";

struct Entry
{
    std::string punchId;   // unique to this scan, so the store applies it once however often it is sent
    std::string scanStamp; // YYYY-MM-DD HH:MM:SS, the kiosk's local clock when Enter was pressed
    std::string id;        // the ID as read
    enum class State { waiting, sent, refused } state = State::waiting;
};

/// A new punch id: 32 hexadecimal digits from the system's random source.
std::string newPunchId();

/// The local time now as a scan stamp.
std::string stampNow();

/// Every scan of the journal in scan order with its state; empty when there is none or it cannot be read.
std::vector<Entry> read(const std::string& path = journalFileName);

/// The scans not yet confirmed by the store, in scan order.
std::vector<Entry> waiting(const std::string& path = journalFileName);

/// Appends a scan and syncs it to disk; false when it could not be kept.
bool record(const Entry& scan, const std::string& path = journalFileName);

/// Notes that the store confirmed (sent) or refused a scan, synced; once no scan waits, the file goes.
bool settle(const std::string& punchId, Entry::State state, const std::string& path = journalFileName);

}
