/*
 * Copies a grid's column labels and cell texts as UTF-8 into plain vectors, from which griddoc
 * builds the document text.
 */
#include "ui/gridhtml.h"

#include "domain/griddoc.h"

#include <wx/grid.h>

#include <string>
#include <vector>

wxString gridDocument(const wxGrid& grid)
{
    const int columns = grid.GetNumberCols();
    const int rowCount = grid.GetNumberRows();

    std::vector<std::string> labels;
    labels.reserve(columns);
    for (int c = 0; c < columns; ++c)
        labels.push_back(grid.GetColLabelValue(c).utf8_string());

    // Sized up front so rows[r] exists below; a grid without rows passes an empty list.
    std::vector<std::vector<std::string>> rows(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        rows[r].reserve(columns);
        for (int c = 0; c < columns; ++c)
            rows[r].push_back(grid.GetCellValue(r, c).utf8_string());
    }
    return wxString::FromUTF8(griddoc::buildDocument(labels, rows));
}
