/*
 * Renders one payroll row as an HTML pay statement and works out the names of the files such
 * statements are saved under. statementBase takes the ending off a chosen path and
 * statementFileName puts it back after adding an ID, so the ending is not doubled. fileNameBytes
 * and fileNameLimit both count bytes, so a finished path can be measured against what its folder
 * accepts.
 */
#include "domain/paystatement.h"

#include "domain/htmltext.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace paystatement {

using htmltext::escapeHtml;

std::string statement(const std::vector<std::string>& row, const std::string& regRate, const std::string& otRate,
                      const std::string& otHoli)
{
    const auto cell = [&row](size_t c) { return c < row.size() ? escapeHtml(row[c]) : std::string(); };
    // Two cells side by side: the label, then the value.
    const auto line = [](const char* label, const std::string& value) {
        // The value goes in as it is, so callers escape it first: cell does so for row texts, and
        // the typed rates are escaped at the call.
        return std::string("<TR><TD HEIGHT=17 ALIGN=RIGHT>") + label + "</TD><TD>" + value + "</TD></TR>";
    };
    const auto heading = [](const char* title) {
        return std::string("<TR><TD HEIGHT=17 ALIGN=LEFT><B>") + title + "</B></TD><TD ALIGN=LEFT><BR></TD></TR>";
    };
    const std::string gap = "<TR><TD HEIGHT=17 ALIGN=RIGHT><BR></TD><TD ALIGN=LEFT><BR></TD></TR>";

    std::string html;
    html += htmltext::documentStart;
    html += "<body>\n<table border=\"0\" width=\"100%\">\n<TR>\n";
    html += "<TD WIDTH=156 HEIGHT=20 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Employee ID:</FONT></B></TD><TD>"
            + cell(0) + "</TD>\n";
    html += "<TD WIDTH=132 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Employee Name:</FONT></B></TD><TD>"
            + cell(1) + "</TD>\n";
    html += "<TD WIDTH=86 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Dept:</FONT></B></TD><TD>" + cell(2)
            + "</TD></TR></TABLE><HR><TABLE>\n";
    html += heading("Pay Rates ( Hourly )");
    html += line("Regular:", escapeHtml(regRate));
    html += line("Overtime:", escapeHtml(otRate));
    html += line("Overtime( Holiday )Y/N:", escapeHtml(otHoli));
    html += gap;
    html += heading("No. of Hours Worked");
    // Cells are picked by position in the row, and the printed order differs from the row's: total
    // hours (4) follow overtime (5) and holiday hours (6), and regular pay (8) comes before
    // overtime pay (7). Cell 3 is not printed.
    html += line("Overtime:", cell(5));
    html += line("Overtime( Holiday ):", cell(6));
    html += line("Total (Hours):", cell(4));
    html += gap;
    html += heading("Salary");
    html += line("Regular:", cell(8));
    html += line("Overtime:", cell(7));
    html += line("Overtime( Holiday ):", cell(9));
    html += line("Total:", cell(10));
    html += "</TR></TABLE>\n<HR></body>\n</html>\n";
    return html;
}

namespace {

// Takes an unsigned char because bytes of multi-byte UTF-8 characters are negative in a signed
// char; they would pass for control characters and be replaced.
bool unsafeInFileName(unsigned char c)
{
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7f;
    }
}

}

std::string statementFileName(const std::string& base, const std::string& id)
{
    std::string clean = id;
    // "." and ".." name folders; inside a longer name a dot is harmless.
    if (clean == "." || clean == "..")
        clean.assign(clean.size(), '_');
    for (char& c : clean)
        if (unsafeInFileName(static_cast<unsigned char>(c)))
            c = '_';
    // With base "pay" and ID "a/b" the result is "pay_a_b.html". Only the ID is cleaned; the base
    // may hold a folder path and keeps its separators.
    return base + "_" + clean + ".html";
}

std::string statementBase(const std::string& chosenPath)
{
    static const std::string extension = ".html";
    if (chosenPath.size() < extension.size())
        return chosenPath;
    // The comparison starts five characters from the end and folds only A to Z, independent of the
    // locale. "June.HTML" gives "June", and "June.htm" comes back whole.
    const size_t at = chosenPath.size() - extension.size();
    for (size_t i = 0; i < extension.size(); ++i) {
        const char c = chosenPath[at + i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != extension[i])
            return chosenPath;
    }
    return chosenPath.substr(0, at);
}

std::size_t fileNameLimit(const std::string& folder)
{
    // The common limit of Windows and the usual POSIX file systems.
    const std::size_t fallback = 255;
#ifdef _WIN32
    (void)folder;
    return fallback;
#else
    // An empty folder stands for the current directory. pathconf returns -1 both on failure and
    // when there is no fixed limit, and either case uses the fallback.
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : fallback;
#endif
}

std::size_t fileNameBytes(const std::string& path)
{
#ifdef _WIN32
    const std::size_t cut = path.find_last_of("/\\");
#else
    const std::size_t cut = path.find_last_of('/');
#endif
    // Without a separator the whole path is the name. For "out/a.html" the cut is at 3, so 10 - 3
    // - 1 = 6 bytes; a path ending in a separator gives 0.
    return cut == std::string::npos ? path.size() : path.size() - cut - 1;
}

}
