/*
 * Joins ready-made texts into headings and footers for printed pages; dates and names go in as
 * given, unchecked and unformatted.
 */
#include "domain/printheading.h"

namespace printheading {

std::string header(const std::string& title, const std::string& period)
{
    return period.empty() ? title : title + ", " + period;
}

std::string footer(const std::string& printedDate, int page, int pages)
{
    return "Printed " + printedDate + ", page " + std::to_string(page) + " of " + std::to_string(pages);
}

std::string dateRange(const std::string& from, const std::string& to)
{
    return from + " to " + to;
}

std::string logsSearch(const std::string& searchBy, const std::string& id, const std::string& dateColumn,
                       const std::string& from, const std::string& to)
{
    // A search by "ID" for 7 starts with "ID 7"; for a department, id is ignored.
    const std::string who = searchBy == "ID" ? "ID " + id : "Dept " + searchBy;
    return who + ", " + dateColumn + " " + dateRange(from, to);
}

}
