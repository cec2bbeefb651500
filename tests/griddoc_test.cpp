// The grid document's text, as both programs print and save it.
#include "griddoc.h"
#include "store/htmltext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

const std::string head = "<html>\n<body>\n<center>\n<table border=\"0\" width=\"100%\">\n";
const std::string foot = "</table>\n</center>\n</body>\n</html>\n";

std::string th(const std::string& text)
{
    return "<th align=\"center\" valign=\"bottom\">" + text + "</th>\n";
}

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

}
