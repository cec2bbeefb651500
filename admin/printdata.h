#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxGrid;
class HtmlPrinter;

/// Builds, writes and prints the payroll report's documents from the report's table: the table
/// document and the pay statement of one row.
class PrintData
{
public:
    PrintData(const wxString& title, wxGrid* grid);
    ~PrintData();

    /// The table document of the grid.
    bool buildHTML();
    /// The pay statement of one table row.
    bool buildHTML(int row);
    /// Writes the table document to path, creating or replacing the file; false when it could not be written.
    bool writeHTML(const wxString& path);
    /// Writes the pay statement of row to path unless that file exists and overwrite is false.
    /// False when nothing was written; writeFailed then tells a failed write from an existing file.
    bool writeHTML(const wxString& path, int row, bool overwrite);
    /// Prints the table document after the platform's print dialog; false when cancelled or not printed.
    bool printMe();

    wxString html;
    wxGrid* grid;
    std::unique_ptr<HtmlPrinter> printer;
    wxString regRate;
    wxString otRate;
    wxString otHoli;
    /// The report's dates, named on every printed page.
    wxString period;
    /// Set by each writeHTML: true when the file could not be created or written.
    bool writeFailed = false;

private:
    bool writeDocument(const wxString& path);
};

/// Said when pay statements could not be written, naming the first few files.
wxString statementsNotWritten(const std::vector<wxString>& files);

/// Said when the file names of pay statements would be longer than the folder takes (limit bytes), naming the
/// first few IDs; nothing was written then.
wxString statementNamesTooLong(const std::vector<wxString>& ids, size_t limit);
