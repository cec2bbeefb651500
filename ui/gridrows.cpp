#include "ui/gridrows.h"

#include <wx/grid.h>

void emptyGrid(wxGrid& grid)
{
    grid.ClearGrid();
    // Rows go from the top, so the row that stays keeps the marks of the former last row.
    if (grid.GetNumberRows() > 1)
        grid.DeleteRows(0, grid.GetNumberRows() - 1);
}

void fillGrid(wxGrid& grid, int rows, int columns, const std::function<wxString(int row, int column)>& cell)
{
    grid.BeginBatch();
    if (rows > grid.GetNumberRows())
        grid.AppendRows(rows - grid.GetNumberRows());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid.SetCellValue(r, c, cell(r, c));
    grid.EndBatch();
}
