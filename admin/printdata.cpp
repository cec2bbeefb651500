/*
 * Turns the payroll grid into HTML, either the whole table or the statement of one row, then saves
 * it as UTF-8 or prints it. Both buildHTML overloads fill the shared html member, and
 * writeDocument and the printer take their text from there, so a build has to come right before
 * each output. The grid is read but not owned. The two free functions word the messages for
 * statements that were not saved.
 */
#include "admin/printdata.h"

#include "ui/gridhtml.h"
#include "ui/htmlprint.h"
#include "domain/paystatement.h"

#include <wx/filefn.h>
#include <wx/grid.h>
#include <wx/intl.h>

#include <filesystem>
#include <fstream>

PrintData::PrintData(const wxString&, wxGrid* grid) : grid(grid) {}

// Defined here, where htmlprint.h is included, because unique_ptr needs the complete HtmlPrinter
// to delete it.
PrintData::~PrintData() = default;

bool PrintData::buildHTML()
{
    html = gridDocument(*grid);
    return true;
}

bool PrintData::buildHTML(int row)
{
    std::vector<std::string> cells;
    cells.reserve(11);
    // Takes at most the first 11 columns; a narrower grid gives fewer cells instead of a read past
    // its last column.
    for (int c = 0; c < 11 && c < grid->GetNumberCols(); ++c)
        cells.push_back(grid->GetCellValue(row, c).utf8_string());
    html = wxString::FromUTF8(
        paystatement::statement(cells, regRate.utf8_string(), otRate.utf8_string(), otHoli.utf8_string()));
    return true;
}

bool PrintData::writeDocument(const wxString& path)
{
    const std::string bytes = html.utf8_string();
    // u8path keeps names outside the system code page intact on Windows.
    std::ofstream out(std::filesystem::u8path(path.utf8_string()), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only now; that is why the stream is
    // tested afterwards. A failed open leaves it in the failed state too.
    out.close();
    writeFailed = !out;
    return !writeFailed;
}

bool PrintData::writeHTML(const wxString& path)
{
    buildHTML();
    return writeDocument(path);
}

bool PrintData::writeHTML(const wxString& path, int row, bool overwrite)
{
    // Cleared before the early return, so that false with writeFailed unset means the file was
    // already there.
    writeFailed = false;
    if (!overwrite && wxFileExists(path))
        return false;
    buildHTML(row);
    return writeDocument(path);
}

bool PrintData::printMe()
{
    buildHTML();
    // A printer set up beforehand (tests print into a file) is kept; otherwise one is made per print.
    if (!printer)
        printer = std::make_unique<HtmlPrinter>(wxGetTranslation("Ostrel Printing"), nullptr);
    printer->SetHeading("Payroll report", period);
    return printer->PrintText(html);
}

wxString statementsNotWritten(const std::vector<wxString>& files)
{
    const size_t shown = 5;
    wxString text = files.size() == 1 ? wxString("This pay statement could not be written:")
                                      : wxString::Format("%zu pay statements could not be written:", files.size());
    for (size_t i = 0; i < files.size() && i < shown; ++i)
        text += "\n" + files[i];
    // With 7 files the text lists five and ends in "and 2 more"; with exactly 5 this line is left
    // out.
    if (files.size() > shown)
        text += wxString::Format("\nand %zu more", files.size() - shown);
    return text;
}

wxString statementNamesTooLong(const std::vector<wxString>& ids, size_t limit)
{
    // An ID long enough for this would make the box wider than the screen.
    const auto shortened = [](const wxString& id) { return id.length() > 40 ? id.Left(40) + "..." : id; };
    if (ids.size() == 1)
        return "The pay statement of Staff ID " + shortened(ids.front())
               + wxString::Format(" would need a file name longer than the %zu bytes this folder takes.", limit)
               + "\nNo pay statement was written.";

    const size_t shown = 5;
    wxString text = wxString::Format(
        "The pay statements of %zu Staff IDs would need file names longer than the %zu bytes this folder takes:",
        ids.size(), limit);
    for (size_t i = 0; i < ids.size() && i < shown; ++i)
        text += "\n" + shortened(ids[i]);
    if (ids.size() > shown)
        text += wxString::Format("\nand %zu more", ids.size() - shown);
    return text + "\nNo pay statement was written.";
}
