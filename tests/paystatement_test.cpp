/*
 * Pins down how a pay statement is written as HTML and how its file is named, by comparing
 * strings. statement() turns a row of eleven text cells and three separate rate texts into a page;
 * the tests fix its escaping, its cell order and its handling of a short row. statementBase()
 * takes the extension off a chosen path, and statementFileName() joins such a base, an underscore,
 * the ID with some characters replaced, and the extension. The tests share no state.
 */
#include "domain/paystatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using paystatement::statement;
using paystatement::statementBase;
using paystatement::statementFileName;

TEST(PayStatement, OneRowWholeWithEveryTextEscaped)
{
    // Cells are not printed in row order. Counting from 0, cells 4, 5 and 6 are the total,
    // overtime and holiday hours; 7, 8 and 9 are the overtime, regular and holiday salary; 10 is
    // their total, 60.00 + 360.00 + 142.50 = 562.50. Cell 3, "1.50", does not appear on the page.
    const std::vector<std::string> row = {"7<b>",  "Ann & \"Bo\" <Lee>", "R&D", "1.50",   "36.00", "4.00",
                                          "9.50", "60.00",              "360.00", "142.50", "562.50"};
    const std::string expected =
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "</head>\n"
        "<body>\n"
        "<table border=\"0\" width=\"100%\">\n"
        "<TR>\n"
        "<TD WIDTH=156 HEIGHT=20 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Employee ID:</FONT></B></TD>"
        "<TD>7&lt;b&gt;</TD>\n"
        "<TD WIDTH=132 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Employee Name:</FONT></B></TD>"
        "<TD>Ann &amp; &quot;Bo&quot; &lt;Lee&gt;</TD>\n"
        "<TD WIDTH=86 ALIGN=RIGHT><B><FONT FACE=Times New Roman SIZE=3>Dept:</FONT></B></TD>"
        "<TD>R&amp;D</TD></TR></TABLE><HR><TABLE>\n"
        "<TR><TD HEIGHT=17 ALIGN=LEFT><B>Pay Rates ( Hourly )</B></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Regular:</TD><TD>12.5</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime:</TD><TD>&lt;15&gt;</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime( Holiday )Y/N:</TD><TD>Yes</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT><BR></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=LEFT><B>No. of Hours Worked</B></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime:</TD><TD>4.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime( Holiday ):</TD><TD>9.50</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Total (Hours):</TD><TD>36.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT><BR></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=LEFT><B>Salary</B></TD><TD ALIGN=LEFT><BR></TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Regular:</TD><TD>360.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime:</TD><TD>60.00</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Overtime( Holiday ):</TD><TD>142.50</TD></TR>"
        "<TR><TD HEIGHT=17 ALIGN=RIGHT>Total:</TD><TD>562.50</TD></TR>"
        "</TR></TABLE>\n"
        "<HR></body>\n"
        "</html>\n";
    // The three rates come from these arguments, not from the row, and "<15>" shows that they are
    // escaped too.
    EXPECT_EQ(statement(row, "12.5", "<15>", "Yes"), expected);
}

TEST(PayStatement, EmptyCellsStayEmptyAndAShortRowPrintsNothingForItsMissingCells)
{
    const std::string empty = statement(std::vector<std::string>(11), "", "", "No");
    // With three cells instead of eleven, cells 3 to 10 must read as empty text.
    const std::string shortRow = statement({"", "", ""}, "", "", "No");
    EXPECT_EQ(shortRow, empty);
    EXPECT_EQ(empty.find("&nbsp"), std::string::npos);
    EXPECT_NE(empty.find("Employee ID:</FONT></B></TD><TD></TD>"), std::string::npos);
    // The colon right after "Total" picks the salary total, because the hours line reads "Total
    // (Hours):".
    EXPECT_NE(empty.find("Total:</TD><TD></TD>"), std::string::npos);
}

TEST(PayStatement, FileNameKeepsTheStatementInsideTheChosenFolder)
{
    // An ID of just one or two dots has each dot replaced, while "..." keeps its dots. Slashes,
    // colons, wildcards and control characters, 0x7f included, become one underscore each; spaces
    // and the UTF-8 "ë" stay.
    const struct { const char* id; const char* name; } cases[] = {
        {"1007", "pay/march_1007.html"},
        {"../../etc/passwd", "pay/march_.._.._etc_passwd.html"},
        {"..", "pay/march___.html"},
        {".", "pay/march__.html"},
        {"...", "pay/march_....html"},
        {"a\\b", "pay/march_a_b.html"},
        {"C:x", "pay/march_C_x.html"},
        {"*?\"<>|", "pay/march_______.html"},
        {"tab\there\nnl\x7f", "pay/march_tab_here_nl_.html"},
        {"", "pay/march_.html"},
        {"Zoë 7", "pay/march_Zoë 7.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementFileName("pay/march", c.id), c.name) << c.id;
}

TEST(PayStatement, BaseNameDropsOnlyAFinalHtmlExtension)
{
    // The match ignores case but needs the dot and the very end of the path, so "reportshtml" and
    // "march.html.bak" stay whole.
    const struct { const char* chosen; const char* base; } cases[] = {
        {"D:\\pay\\march.html", "D:\\pay\\march"},
        {"/pay/march.HTML", "/pay/march"},
        {"/pay/march.HtMl", "/pay/march"},
        {"/pay/march", "/pay/march"},
        {"/pay/reportshtml", "/pay/reportshtml"},
        {"/pay/march.htm", "/pay/march.htm"},
        {"/pay/march.html.bak", "/pay/march.html.bak"},
        {"html", "html"},
        {".html", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementBase(c.chosen), c.base) << c.chosen;
}

}
