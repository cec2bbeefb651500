// Printing HTML documents through the platform's real printing into PDF files, read back with
// poppler-utils: the words and their places (pdftotext -bbox) and the pages as pictures (pdftoppm).
#include "tests/support/command_output.h"
#include "tests/support/kiosk_fixture.h"

#include "domain/griddoc.h"
#include "ui/htmlprint.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/grid.h>
#include <wx/printdlg.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::string shellQuoted(const std::string& text)
{
    return "'" + text + "'";
}

// Splits at any run of white space, so empty cells and the width of gaps leave no trace. Expected
// and printed text are both compared as such word lists.
std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// One word as pdftotext reports it, with its box in points and y growing downwards from the top of
// the page.
struct Word
{
    int page; // from 0
    double xMin, yMin, xMax, yMax;
    std::string text;
};

/// A line of print: words side by side on one page, left to right.
struct Line
{
    int page;
    double top, bottom, left, right;
    // These point into PrintedFile::words, so a Line, even a copied one, is valid only while that
    // PrintedFile lives and its words stay unchanged.
    std::vector<const Word*> words;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Word* w : words)
            out.push_back(w->text);
        return out;
    }
};

/// A page as a grey picture, one byte a pixel, at `dpi` dots per inch.
struct Picture
{
    int width = 0, height = 0;
    double dotsPerPoint = 1;
    std::vector<unsigned char> pixels;

    // Pixels are stored row by row from the top, and the index is not checked here, so callers
    // must clamp x and y first.
    unsigned char at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// What a PDF file shows: its page sizes in points, its words and its pages as pictures.
class PrintedFile
{
public:
    // Reads the words first, then draws each page, then groups the words into lines. The page
    // count found in the first step tells the second how many pictures to make.
    explicit PrintedFile(const std::string& path)
    {
        const std::string xml = commandOutput("pdftotext -bbox " + shellQuoted(path) + " -");
        static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
        static const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        std::istringstream in(xml);
        // A page's tag comes before its words in the output, so a word belongs to the last page
        // seen: after the first page tag, pages.size() - 1 is 0.
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, page))
                pages.push_back({std::stod(m[1]), std::stod(m[2])});
            else if (std::regex_search(line, m, word))
                words.push_back({static_cast<int>(pages.size()) - 1, std::stod(m[1]), std::stod(m[2]),
                                 std::stod(m[3]), std::stod(m[4]), unescape(m[5])});
        }
        // poppler counts pages from 1, the vectors here from 0.
        for (size_t p = 0; p < pages.size(); ++p)
            pictures.push_back(picture(path, static_cast<int>(p) + 1));
        // This must come after the last push_back to words, because the lines keep pointers to its
        // elements and a growing vector moves them.
        groupLines();
    }

    std::vector<std::pair<double, double>> pages; // width, height
    std::vector<Word> words;
    std::vector<Line> lines; // page by page, top to bottom
    std::vector<Picture> pictures;

private:
    static std::string unescape(std::string text)
    {
        // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;"
        // first would turn it into "<".
        static const std::pair<const char*, const char*> entities[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
        for (const auto& [entity, plain] : entities)
            for (size_t at; (at = text.find(entity)) != std::string::npos;)
                text.replace(at, std::string(entity).size(), plain);
        return text;
    }

    // Draws one page into a PGM file next to the PDF and loads it. The file name is the same for
    // each page, so a picture has to be read before the next one is drawn.
    static Picture picture(const std::string& path, int page)
    {
        const int dpi = 150;
        const std::string prefix = path + "-page";
        // -singlefile keeps pdftoppm from adding a page number to the name, so the result is
        // exactly the prefix plus ".pgm".
        commandOutput("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                      " -l " + std::to_string(page) + " " + shellQuoted(path) + " " + shellQuoted(prefix));
        std::ifstream in(prefix + ".pgm", std::ios::binary);
        std::string magic;
        int maxValue = 0;
        Picture pic;
        in >> magic >> pic.width >> pic.height >> maxValue;
        // One white-space byte separates the header from the pixels; left unread, it would shift
        // the whole picture by one pixel.
        in.get();
        // "P5" with a maximum of 255 is binary grey at one byte a pixel, which the single read
        // below relies on. The checks are EXPECT because gtest's ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(magic, "P5");
        EXPECT_EQ(maxValue, 255);
        // 150 / 72 is about 2.08 pixels a point, so a word 72 points from the left edge starts
        // near pixel 150.
        pic.dotsPerPoint = dpi / 72.0;
        pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
        in.read(reinterpret_cast<char*>(pic.pixels.data()), static_cast<std::streamsize>(pic.pixels.size()));
        EXPECT_TRUE(in) << "cannot read the picture of page " << page;
        return pic;
    }

    // Rebuilds the printed lines from the word boxes alone. Words are taken from top to bottom,
    // page by page, and each one joins the current line or starts a new one.
    void groupLines()
    {
        std::vector<const Word*> sorted;
        for (const Word& w : words)
            sorted.push_back(&w);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Word* a, const Word* b) {
            return a->page != b->page ? a->page < b->page : a->yMin < b->yMin;
        });
        for (const Word* w : sorted) {
            const double middle = (w->yMin + w->yMax) / 2;
            // A word starts a new line when its middle lies below the bottom of the current one.
            // With a bottom at 112, a word from 102 to 114 has its middle at 108 and joins, moving
            // the bottom to 114; one from 116 to 128 has its middle at 122 and starts a new line.
            if (lines.empty() || lines.back().page != w->page || middle > lines.back().bottom)
                lines.push_back({w->page, w->yMin, w->yMax, w->xMin, w->xMax, {}});
            Line& line = lines.back();
            line.words.push_back(w);
            line.top = std::min(line.top, w->yMin);
            line.bottom = std::max(line.bottom, w->yMax);
            line.left = std::min(line.left, w->xMin);
            line.right = std::max(line.right, w->xMax);
        }
        // Words were added by height, so words of slightly different heights may be out of reading
        // order until they are sorted by their left edge.
        for (Line& line : lines)
            std::sort(line.words.begin(), line.words.end(),
                      [](const Word* a, const Word* b) { return a->xMin < b->xMin; });
    }
};

/// The grey most pixels of a box (in points) have: the background behind the text.
int backgroundOf(const Picture& pic, double left, double top, double right, double bottom)
{
    std::map<int, int> counts;
    // The box is clamped to the picture, so a box reaching past the page counts just the pixels
    // that exist.
    const int x0 = std::max(0, static_cast<int>(left * pic.dotsPerPoint));
    const int x1 = std::min(pic.width, static_cast<int>(right * pic.dotsPerPoint));
    const int y0 = std::max(0, static_cast<int>(top * pic.dotsPerPoint));
    const int y1 = std::min(pic.height, static_cast<int>(bottom * pic.dotsPerPoint));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++counts[pic.at(x, y)];
    // A box without pixels gives -1, which is no grey value and so fails the callers' comparisons.
    if (counts.empty())
        return -1;
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

/// The darkest pixel of a box (in points).
int darkestIn(const Picture& pic, const Word& w)
{
    // A word lying wholly off the picture leaves this at 255, white, and so fails the legibility
    // check.
    int darkest = 255;
    for (int y = static_cast<int>(w.yMin * pic.dotsPerPoint); y < static_cast<int>(w.yMax * pic.dotsPerPoint); ++y)
        for (int x = static_cast<int>(w.xMin * pic.dotsPerPoint); x < static_cast<int>(w.xMax * pic.dotsPerPoint); ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height)
                darkest = std::min<int>(darkest, pic.at(x, y));
    return darkest;
}

/// Checks the header and footer of every page: the header's words on the first line (or, cut, its start), today's date and
/// "page N of M" on the last, both within the margins and apart from the document. The document's lines
/// are left in body.
void expectHeadings(const PrintedFile& pdf, const std::string& header, bool cut, std::vector<Line>& body)
{
    // Converts millimetres to points, at 72 points to an inch of 25.4 mm; 10 mm would be about
    // 28.3 points.
    const double margin = HtmlPrintout::marginMM * 72 / 25.4;
    const double band = HtmlPrintout::headingMM * 72 / 25.4;
    const std::string today = text(wxDateTime::Today().FormatISODate());
    const size_t pages = pdf.pages.size();
    for (size_t p = 0; p < pages; ++p) {
        SCOPED_TRACE("headings of page " + std::to_string(p + 1));
        std::vector<const Line*> lines;
        for (const Line& line : pdf.lines)
            if (line.page == static_cast<int>(p))
                lines.push_back(&line);
        // Header, footer and at least one document line. The checks below read the second line and
        // the last but one, so fewer lines must stop here.
        ASSERT_GE(lines.size(), 3u);
        const Line& top = *lines.front();
        const Line& bottom = *lines.back();
        if (cut) {
            const std::vector<std::string> words = top.texts();
            ASSERT_EQ(words.size(), 2u);
            // For a cut header the caller passes just the start. With "Logs, " and ten x, 16
            // characters, words[0] is "Logs," and 16 - 5 - 1 = 10 characters of the second word
            // are compared.
            EXPECT_EQ(words[0] + " " + words[1].substr(0, header.size() - words[0].size() - 1), header);
            EXPECT_EQ(words[1].substr(words[1].size() - 3), "...") << "a cut header ends in an ellipsis";
        } else {
            EXPECT_EQ(top.texts(), splitWords(header));
        }
        EXPECT_EQ(bottom.texts(), splitWords("Printed " + today + ", page " + std::to_string(p + 1) + " of "
                                             + std::to_string(pages)));
        const auto [pageWidth, pageHeight] = pdf.pages[p];
        for (const Line* line : {&top, &bottom}) {
            // One point of slack absorbs rounding in the reported boxes.
            EXPECT_GE(line->left, margin - 1);
            EXPECT_LE(line->right, pageWidth - margin + 1);
        }
        EXPECT_GE(top.top, margin - 1);
        EXPECT_LE(top.bottom, margin + band);
        EXPECT_LE(bottom.bottom, pageHeight - margin + 1);
        EXPECT_GE(bottom.top, pageHeight - margin - band);
        EXPECT_LT(top.bottom, lines[1]->top) << "the header runs into the document";
        EXPECT_GT(bottom.top, lines[lines.size() - 2]->bottom) << "the footer runs into the document";
        // Leaves out the first and last line, the header and footer. Pages are visited in order,
        // so body runs through the document from start to end.
        for (size_t i = 1; i + 1 < lines.size(); ++i)
            body.push_back(*lines[i]);
    }
}

/// Checks a printed grid document against its heading, labels and rows: the header and footer on
/// every page, one printed line per row, every heading and cell in order, whole rows on pages in order,
/// dark text on its own row's shading (grey header, every other row shaded from the first), white paper
/// elsewhere, all within the margins.
void expectPrintedGrid(const PrintedFile& pdf, const std::string& header, const std::vector<std::string>& labels,
                       const Rows& rows, bool cut = false)
{
    std::vector<Line> body;
    expectHeadings(pdf, header, cut, body);
    // A failed ASSERT in expectHeadings leaves only that function, so it has to be noticed here
    // before body is used.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const auto lineWords = [](const std::vector<std::string>& cells) {
        std::string joined;
        for (const auto& cell : cells)
            joined += " " + cell;
        return splitWords(joined);
    };
    // The labels are expected once, ahead of the rows, so a heading line repeated on later pages
    // would fail the comparison.
    std::vector<std::vector<std::string>> expected{lineWords(labels)};
    for (const auto& row : rows)
        expected.push_back(lineWords(row));
    std::vector<std::vector<std::string>> printed;
    for (const Line& line : body)
        printed.push_back(line.texts());
    // From here on body[0] is the label line and body[i] is row i - 1; the shading check depends
    // on that.
    ASSERT_EQ(printed, expected);

    const double margin = HtmlPrintout::marginMM * 72 / 25.4;
    // Each page gets a value in the loop over body, since expectHeadings has made sure that each
    // page holds a document line.
    std::vector<double> lastBottom(pdf.pages.size(), 0);
    std::vector<double> footerTop(pdf.pages.size(), 0);
    // Lines run from top to bottom, so the last one written for a page is its footer.
    for (const Line& line : pdf.lines)
        footerTop[line.page] = line.top;
    for (size_t i = 0; i < body.size(); ++i) {
        const Line& line = body[i];
        SCOPED_TRACE("printed line " + std::to_string(i) + " on page " + std::to_string(line.page + 1));
        const auto [pageWidth, pageHeight] = pdf.pages[line.page];
        EXPECT_GE(line.left, margin - 1);
        EXPECT_LE(line.right, pageWidth - margin + 1);
        EXPECT_LE(line.bottom, pageHeight - margin + 1);
        if (i > 0) {
            EXPECT_GE(line.page, body[i - 1].page);
        }
        lastBottom[line.page] = line.bottom;

        const Picture& pic = pdf.pictures[line.page];
        const int shade = i == 0 ? 0xC0 : i % 2 == 1 ? 0xD2 : 0xFF;
        // Looks at the full width between the margins, where the background outnumbers the text
        // pixels. The tolerance of 4 allows for small differences in drawn grey.
        EXPECT_NEAR(backgroundOf(pic, margin, line.top, pageWidth - margin, line.bottom), shade, 4);
        for (const Word* w : line.words)
            EXPECT_LT(darkestIn(pic, *w), 100) << "\"" << w->text << "\" is not legible";
    }
    ASSERT_GE(pdf.pages.size(), 1u);
    for (size_t p = 0; p < pdf.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const Picture& pic = pdf.pictures[p];
        const int left = static_cast<int>(margin * pic.dotsPerPoint);
        const int right = pic.width - left;
        // Every grey stripe across the table holds a printed line: no shading strays from its row.
        int stripeTop = -1;
        // Runs one step past the last pixel row. Nothing is counted there, so striped is false and
        // a stripe reaching the bottom edge is still closed and checked.
        for (int y = 0; y <= pic.height; ++y) {
            // Text is dark, so a pixel row is shaded where more of it is grey than white.
            int grey = 0, white = 0;
            for (int x = left; y < pic.height && x < right; ++x) {
                // The range from 150 to 245 takes in both shades, 0xC0 (192) and 0xD2 (210), and
                // leaves out dark text and white paper.
                grey += pic.at(x, y) >= 150 && pic.at(x, y) <= 245;
                white += pic.at(x, y) > 245;
            }
            const bool striped = grey > white;
            if (striped && stripeTop < 0)
                stripeTop = y;
            if (!striped && stripeTop >= 0) {
                const double top = stripeTop / pic.dotsPerPoint, bottom = y / pic.dotsPerPoint;
                // The heading and the first row are both grey and can form one stripe, so it is
                // enough that the middle of some line on this page falls inside.
                EXPECT_TRUE(std::any_of(body.begin(), body.end(), [&](const Line& line) {
                    const double middle = (line.top + line.bottom) / 2;
                    return line.page == static_cast<int>(p) && middle >= top && middle <= bottom;
                })) << "grey from " << top << " to " << bottom << " pt holds no printed line";
                stripeTop = -1;
            }
        }
    }
    for (size_t p = 0; p < pdf.pages.size(); ++p) {
        SCOPED_TRACE("below the last line of page " + std::to_string(p + 1));
        const auto [pageWidth, pageHeight] = pdf.pages[p];
        // Starts 8 points below the last line to leave room for the rest of its cell. The footer's
        // text is within this box, but the white around it outnumbers it.
        EXPECT_EQ(backgroundOf(pdf.pictures[p], 0, lastBottom[p] + 8, pageWidth, pageHeight), 0xFF);
        const Picture& pic = pdf.pictures[p];
        // Stricter than the check above: a single pixel that is not pure white fails, from 8
        // points below the last line to 2 points above the footer.
        int darkest = 255;
        const int footer = static_cast<int>((footerTop[p] - 2) * pic.dotsPerPoint);
        for (int y = static_cast<int>((lastBottom[p] + 8) * pic.dotsPerPoint); y < footer; ++y)
            for (int x = 0; x < pic.width; ++x)
                darkest = std::min<int>(darkest, pic.at(x, y));
        EXPECT_EQ(darkest, 0xFF) << "something is printed between the last row and the footer";
    }
}

/// Sets a printer to print without the dialog into a PDF file.
void printToFile(HtmlPrinter& printer, const std::string& path)
{
    // Without a prompt, the mode and file name set here decide where the output goes. Call this
    // before PrintText.
    printer.SetPromptMode(HtmlPrinter::Prompt_Never);
    printer.GetPrintData()->SetPrintMode(wxPRINT_MODE_FILE);
    printer.GetPrintData()->SetFilename(wxString::FromUTF8(path));
}

const std::vector<std::string> kioskLabels = {"ID", "Name", "Dept", "Date In", "Time In", "Date Out", "Time Out",
                                              "Remarks"};

// The wide rows hold cells without spaces, which leaves no place to wrap and makes the table wider
// than the page. The narrow rows have a remark with markup characters in rows 7, 14 and so on up
// to 56, and an empty one elsewhere.
Rows sixtyRows(bool wide)
{
    Rows rows;
    for (int i = 1; i <= 60; ++i) {
        const std::string n = std::to_string(i);
        if (wide)
            rows.push_back({"ID-" + n, "Firstname-Lastname-" + n, "Long-Department-" + n, "2024-03-01",
                            "08:00:00", "2024-03-02", "16:00:00", "Remark-too-long-to-wrap-" + n});
        else
            rows.push_back({"E" + n, "Ann Lee " + n, "Sales", "2024-03-01", "08:00:00", "2024-03-01", "16:00:00",
                            i % 7 == 0 ? "late & <b>" : ""});
    }
    return rows;
}

class Printing : public ::testing::Test
{
protected:
    std::string pdfPath(const std::string& name) const { return (dir_.path() / name).string(); }

    TempDir dir_;
};

TEST_F(Printing, ListsPrintEveryHeadingAndCellOnWholeShadedRowsInOrder)
{
    struct Case
    {
        const char* what;
        Rows rows;
        size_t minPages;
        // header is what the page should show: title, a comma and period. When cut is set it is
        // just the start of that.
        std::string title, period, header;
        bool cut = false;
    };
    // One word of 300 letters cannot fit on a line, so the header has to be cut inside it.
    const std::string longPeriod(300, 'x');
    // The literal is split after \xbc because the "c" of "che" is a hex digit and would be read as
    // part of the escape.
    const Case cases[] = {
        {"sixty rows, some cells empty or with markup characters", sixtyRows(false), 2, "Payroll report",
         "2026-12-01 to 2026-12-31", "Payroll report, 2026-12-01 to 2026-12-31"},
        {"sixty rows too wide for the page", sixtyRows(true), 2, "Logs", "Dept K\xc3\xbc" "che & <Bar>, Date Out "
         "2024-03-01 to 2024-03-31", "Logs, Dept K\xc3\xbc" "che & <Bar>, Date Out 2024-03-01 to 2024-03-31"},
        {"one row, a period too long for the page cut short", {sixtyRows(false)[0]}, 1, "Logs", longPeriod,
         "Logs, " + longPeriod.substr(0, 10), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = pdfPath("list" + std::to_string(++n) + ".pdf");
        HtmlPrinter printer("Ostrel Printing");
        printToFile(printer, path);
        printer.SetHeading(wxString::FromUTF8(c.title), wxString::FromUTF8(c.period));
        // Starts capturing right before printing, so the check for errors covers this case alone.
        LogCapture log;
        ASSERT_TRUE(printer.PrintText(wxString::FromUTF8(griddoc::buildDocument(kioskLabels, c.rows))));
        EXPECT_TRUE(log.texts(wxLOG_Error).empty());

        const PrintedFile pdf(path);
        EXPECT_GE(pdf.pages.size(), c.minPages);
        expectPrintedGrid(pdf, c.header, kioskLabels, c.rows, c.cut);
    }
}

TEST_F(Printing, RowsOfSeveralLinesStayWholeOnOnePage)
{
    // Remarks far too long for one line wrap, so each row is a few lines tall; every word names its row.
    Rows rows;
    for (int r = 0; r < 60; ++r) {
        std::string remark;
        for (int w = 0; w < 40; ++w)
            remark += "w" + std::to_string(r) + "x" + std::to_string(w) + " ";
        rows.push_back({"row" + std::to_string(r), remark});
    }
    const std::string path = pdfPath("tall.pdf");
    HtmlPrinter printer("Ostrel Printing");
    printToFile(printer, path);
    ASSERT_TRUE(printer.PrintText(wxString::FromUTF8(griddoc::buildDocument({"ID", "Remarks"}, rows))));

    const PrintedFile pdf(path);
    ASSERT_GE(pdf.pages.size(), 2u);
    // Sixty rows on more than 120 lines shows that remarks really wrap; with one line a row, the
    // test for split rows would prove nothing.
    EXPECT_GT(pdf.lines.size(), 2 * rows.size());
    // Takes the row number from either kind of word: "row12" and "w12x3" both give 12. Labels and
    // footer words do not match and are skipped.
    static const std::regex ofRow(R"(row(\d+)|w(\d+)x\d+)");
    // Holds one page number for each word of a row, repeats included, so its size also counts the
    // words.
    std::vector<std::multiset<int>> pagesOfRow(rows.size());
    for (const Word& w : pdf.words) {
        std::smatch m;
        if (std::regex_match(w.text, m, ofRow))
            pagesOfRow.at(std::stoul(m[1].matched ? m[1].str() : m[2].str())).insert(w.page);
    }
    int previousPage = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // The ID cell plus 40 remark words make 41, so a lost or repeated word shows up. It also
        // stops the test before begin() is read from an empty set.
        ASSERT_EQ(pagesOfRow[r].size(), 41u);
        // The set is sorted, so its first and last elements are the lowest and highest page; if
        // they are equal, the row is on one page.
        EXPECT_EQ(*pagesOfRow[r].begin(), *pagesOfRow[r].rbegin()) << "the row is split across pages";
        EXPECT_GE(*pagesOfRow[r].begin(), previousPage);
        previousPage = *pagesOfRow[r].begin();
    }
}

/// The platform's print dialog: what it offers is kept, then it is cancelled.
class ExpectPrintDialogOffer : public wxExpectModalBase<wxPrintDialogBase, ExpectPrintDialogOffer>
{
public:
    explicit ExpectPrintDialogOffer(wxPrintDialogData* offered) : offered_(offered) {}

protected:
    // This method is const, so what the dialog offers leaves through the pointer, whose target
    // must outlive the dialog call.
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        *offered_ = dialog->GetPrintDialogData();
        return wxID_CANCEL;
    }

private:
    wxPrintDialogData* offered_;
};

TEST_F(Printing, TheDialogOffersAllPagesAndCancelPrintsNothing)
{
    const std::string path = pdfPath("never.pdf");
    HtmlPrinter printer("Ostrel");
    // Only the file name is set, not the prompt mode, so PrintText still opens the dialog.
    printer.GetPrintData()->SetFilename(wxString::FromUTF8(path));
    wxPrintDialogData offered;
    // This and printed start out as the opposite of what is expected, so the checks cannot pass on
    // values that were never written.
    offered.SetAllPages(false);
    LogCapture log;
    bool printed = true;
    // wxTEST_DIALOG also fails the test if the expected dialog does not appear.
    wxTEST_DIALOG(printed = printer.PrintText(wxString::FromUTF8(griddoc::buildDocument(kioskLabels, sixtyRows(false)))),
                  ExpectPrintDialogOffer(&offered));
    EXPECT_FALSE(printed);
    EXPECT_TRUE(offered.GetAllPages());
    EXPECT_EQ(offered.GetMinPage(), 1);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Printing, AFileThatCannotBeWrittenIsReported)
{
    // The folder is never created, so the file cannot be opened for writing.
    const std::string path = pdfPath("missing-folder/list.pdf");
    HtmlPrinter printer("Ostrel");
    printToFile(printer, path);
    LogCapture log;
    EXPECT_FALSE(printer.PrintText(wxString::FromUTF8(griddoc::buildDocument(kioskLabels, sixtyRows(false)))));
    const auto errors = log.texts(wxLOG_Error);
    // Exactly one message: more would report the same failure twice, and none would make errors[0]
    // invalid.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
}

/// The kiosk's Logs page printing what its list shows, through its own Print button.
class LogsPrint : public KioskTest
{
protected:
    // Gives both searches 60 rows: E1 has 60 finished records, one a day, and 60 Kitchen employees
    // have one open record each.
    void seed() override
    {
        addEmployee("E1", "Ann Lee", "Sales");
        for (int i = 0; i < 60; ++i) {
            // Day 0 is 1 January and day 59 is 29 February 2024 (31 + 29 = 60 days), the same span
            // that list() asks for.
            const wxDateTime day = wxDateTime(1, wxDateTime::Jan, 2024) + wxDateSpan::Days(i);
            const std::string date = text(day.Format("%Y-%m-%d"));
            sql("insert into logs_time_io values (?, ?, ?, ?, ?, ?)",
                {"E1", date, "08:00:00", date, "16:30:00", i % 5 == 0 ? "left early" : ""});

            const std::string id = "K" + std::to_string(100 + i);
            addEmployee(id, "Cook " + std::to_string(i), "Kitchen");
            // An update, so it relies on addEmployee having already made the time_io row for this
            // ID.
            sql("update time_io set date_in = ?, time_in = '07:00:00' where id = ?", {date, id});
        }
    }

    void list(const wxString& searchBy, const wxString& id)
    {
        frame->logsFromDate->SetValue(wxDateTime(1, wxDateTime::Jan, 2024));
        // Both end dates hold seeded records, so the 60 rows appear only if the search includes
        // both days.
        frame->logsToDate->SetValue(wxDateTime(29, wxDateTime::Feb, 2024));
        frame->logsDateRadioBox->SetSelection(0);
        ASSERT_TRUE(frame->logsSearchByChoice->SetStringSelection(searchBy));
        // Setting a selection in code sends no event in wxWidgets, so the one a person's choice
        // would cause is sent by hand.
        sendCommand(frame->logsSearchByChoice, wxEVT_CHOICE);
        frame->logsIDField->ChangeValue(id);
        click(frame->logsViewButton);
        // The list is read off the window thread: it is there once the store has answered.
        ASSERT_TRUE(storeAnswered());
    }
};

TEST_F(LogsPrint, PrintPutsEveryListedRowOnPaper)
{
    struct Case
    {
        const char* what;
        wxString searchBy, id;
        std::string header;
    };
    const Case cases[] = {
        {"an ID's punches", "ID", "E1", "Logs, ID E1, Date In 2024-01-01 to 2024-02-29"},
        {"a department's open records", "Kitchen", "", "Logs, Dept Kitchen, Date In 2024-01-01 to 2024-02-29"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list(c.searchBy, c.id);
        // Also catches a failed ASSERT in list(), which returns from that helper but not from this
        // test.
        ASSERT_EQ(frame->logsGrid->GetNumberRows(), 60);
        // Labels and cells are copied from the grid before the controls change, so the paper is
        // compared with what was listed.
        std::vector<std::string> labels;
        for (int col = 0; col < frame->logsGrid->GetNumberCols(); ++col)
            labels.push_back(text(frame->logsGrid->GetColLabelValue(col)));
        Rows rows(60);
        for (int r = 0; r < 60; ++r)
            for (int col = 0; col < frame->logsGrid->GetNumberCols(); ++col)
                rows[r].push_back(text(frame->logsGrid->GetCellValue(r, col)));
        // The header names the search that made the list, not the controls changed after it.
        frame->logsFromDate->SetValue(wxDateTime(1, wxDateTime::Jun, 2023));
        frame->logsDateRadioBox->SetSelection(1);

        // The window's printer as a person's earlier choice of "Print to File" in the dialog leaves it.
        const std::string path = (dir_.path() / ("logs" + std::to_string(++n) + ".pdf")).string();
        // Replaces the window's own printer, so the Print button goes through this one and opens
        // no dialog.
        frame->logsPrinter = std::make_unique<HtmlPrinter>("Ostrel", frame);
        printToFile(*frame->logsPrinter, path);
        LogCapture log;
        click(frame->logsPrintButton);
        // No message of any level is allowed here, not just no errors.
        EXPECT_TRUE(log.entries().empty());

        const PrintedFile pdf(path);
        EXPECT_GE(pdf.pages.size(), 2u);
        expectPrintedGrid(pdf, c.header, labels, rows);
    }
}

}
