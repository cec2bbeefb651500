#pragma once

#include <string>

namespace printheading {

/// The line at the top of every printed page: the document's title, then its period when there is one.
std::string header(const std::string& title, const std::string& period);

/// The line at the bottom of every printed page: the print date, then the page among all pages.
std::string footer(const std::string& printedDate, int page, int pages);

/// A range of dates, both ends included.
std::string dateRange(const std::string& from, const std::string& to);

/// The kiosk's Logs search: by ID when searchBy is "ID", else by that department; dateColumn is
/// "Date In" or "Date Out", the column the range filters.
std::string logsSearch(const std::string& searchBy, const std::string& id, const std::string& dateColumn,
                       const std::string& from, const std::string& to);

}
