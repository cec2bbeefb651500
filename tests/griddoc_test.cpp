// The grid document's text, as both programs print and save it.
#include "domain/griddoc.h"
#include "domain/printheading.h"
#include "domain/htmltext.h"
#include "domain/paystatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Escaping is a single pass that doesn't recognise text already escaped: "&amp;" becomes
// "&amp;amp;", so text must be escaped exactly once. The apostrophe and the bytes of ë pass
// through.
TEST(GridDocumentText, EscapesMarkupCharactersOnly)
{
    struct Case
    {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain 12:00", "plain 12:00"},
        {"a&b", "a&amp;b"},
        {"<td>", "&lt;td&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"&amp;", "&amp;amp;"},
        {"O'Neil Zoë", "O'Neil Zoë"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(htmltext::escapeHtml(c.in), c.out) << c.in;
}

const std::string head = "<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<center>\n<table border=\"0\" width=\"100%\">\n";
const std::string foot = "</table>\n</center>\n</body>\n</html>\n";

std::string th(const std::string& text)
{
    return "<th align=\"center\" valign=\"bottom\">" + text + "</th>\n";
}

// Puts the text in as given, so expected cells are written already escaped, as in td("Ünal &amp;
// Søn").
std::string td(const std::string& text)
{
    return "<td align=\"center\" valign=\"center\">" + text + "</td>\n";
}

TEST(GridDocumentText, EveryRowHasOneCellPerLabel)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> labels;
        std::vector<std::vector<std::string>> rows;
        std::string document;
    };
    const std::string header = "<tr bgcolor=\"#C0C0C0\">\n";
    const std::string shaded = "<tr bgcolor=\"#D2D2D2\">\n";
    // The labels set the number of cells. With two labels, {"E1"} gains a cell holding &nbsp and
    // {"E2", "Bo", "extra"} loses its third. Shading alternates from the first data row, so E1 is
    // shaded and E2 is not.
    const Case cases[] = {
        {"no rows: the labels alone", {"ID", "Name"}, {},
         head + header + th("ID") + th("Name") + "</tr>\n" + foot},
        {"a short row is filled with empty cells, a long one cut",
         {"ID", "Name"},
         {{"E1"}, {"E2", "Bo", "extra"}},
         head + header + th("ID") + th("Name") + "</tr>\n" + shaded + td("E1") + td("&nbsp") + "</tr>\n"
             + "<tr>\n" + td("E2") + td("Bo") + "</tr>\n" + foot},
        {"UTF-8 passes through whole", {"Zoë"}, {{"Ünal & Søn"}},
         head + header + th("Zoë") + "</tr>\n" + shaded + td("Ünal &amp; Søn") + "</tr>\n" + foot},
    };
    for (const Case& c : cases)
        EXPECT_EQ(griddoc::buildDocument(c.labels, c.rows), c.document) << c.what;
}

/// The encoding a browser takes from a document: only a meta charset in its first 1024 bytes counts,
/// and it must come before the first byte that is not ASCII. Empty when none is declared in time.
std::string declaredCharset(const std::string& document)
{
    // substr stops at the end of a shorter document. A declaration cut off at byte 1024 is either
    // not found or has no closing quote, and counts as none.
    const std::string prescan = document.substr(0, 1024);
    const size_t meta = prescan.find("<meta charset=\"");
    if (meta == std::string::npos)
        return "";
    // The cast matters where char is signed: 0xC3 would be negative there and never reach 0x80.
    for (size_t i = 0; i < meta; ++i)
        if (static_cast<unsigned char>(prescan[i]) >= 0x80)
            return "";
    // 15 is the length of the text searched for above, its opening quote included.
    const size_t from = meta + 15;
    const size_t to = prescan.find('"', from);
    return to == std::string::npos ? "" : prescan.substr(from, to - from);
}

// A browser showed "Zoë" as "ZoÃ«" until the documents said they are UTF-8.
TEST(Documents, DeclareUtf8BeforeAnyNonAsciiText)
{
    // Byte escapes keep the test independent of how the compiler reads this source: C3 AB is ë, C3
    // 9C is Ü. The n after 9c is no hex digit, so the escape ends there.
    const std::string zoe = "Zo\xc3\xab \xc3\x9cnal";
    struct Case
    {
        const char* what;
        std::string document;
    };
    const Case cases[] = {
        {"a table document", griddoc::buildDocument({zoe}, {{zoe}})},
        {"a table document with no rows", griddoc::buildDocument({"ID"}, {})},
        {"a pay statement", paystatement::statement({"7", zoe, zoe}, "12.5", "15", "Yes")},
        {"a pay statement of empty cells", paystatement::statement({}, "", "", "No")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(declaredCharset(c.document), "utf-8");
        // rfind from position 0 can match only at the very start, so nothing may come before this
        // opening.
        EXPECT_EQ(c.document.rfind("<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n", 0), 0u);
    }
    EXPECT_NE(cases[2].document.find("<TD>" + zoe + "</TD>"), std::string::npos) << "the name is written as UTF-8";
}

TEST(PrintHeading, PagesSayWhatTheyAreAndWhereTheyStand)
{
    using namespace printheading;
    struct Case
    {
        std::string got, want;
    };
    // An empty date range also drops the comma after the title. logsSearch uses the ID text only
    // when the first argument is "ID"; with "Kitchen" it names the department and leaves out what
    // stands in the ID field.
    const Case cases[] = {
        {header("Payroll report", dateRange("2026-12-01", "2026-12-31")), "Payroll report, 2026-12-01 to 2026-12-31"},
        {header("Logs", ""), "Logs"},
        {footer("2026-12-16", 1, 3), "Printed 2026-12-16, page 1 of 3"},
        {footer("2026-12-16", 12, 12), "Printed 2026-12-16, page 12 of 12"},
        {logsSearch("ID", "E1", "Date In", "2024-01-01", "2024-02-29"), "ID E1, Date In 2024-01-01 to 2024-02-29"},
        {logsSearch("Kitchen", "left in the field", "Date Out", "2024-03-01", "2024-03-01"),
         "Dept Kitchen, Date Out 2024-03-01 to 2024-03-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

}
