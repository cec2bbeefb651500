#pragma once

#include <string>

namespace store {

/// What went wrong with a store operation, in the store's own words; each engine maps its failures once.
enum class Failure
{
    none,
    unavailable, // the store cannot be opened or reached
    notAStore,   // something is there, but it is not a store
    busy,        // another program holds it; the same may work in a moment
    duplicate,   // a key the store already holds
    badValue,    // a value the store does not keep (text that is no clean UTF-8, a date that is no real date)
    readOnly,
    notFound,
    full,
    diskError,   // the disk could not be read or written
    damaged,
    denied,      // this user may not do it
    noMemory,
    cannotRun,   // the statement could not run (a store missing its tables)
    maybeDone,   // the connection was lost while a change was being committed: it may have been made
    other
};

/// The failure a result code of that store stands for.
Failure failureOf(const std::string& storeName, int resultCode);

/// A result code in a few words, for a tool's message.
std::string codeText(int resultCode);

}
