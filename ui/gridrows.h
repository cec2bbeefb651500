#pragma once

#include <wx/string.h>

#include <functional>

class wxGrid;

/// Empties a grid down to its one blank row.
void emptyGrid(wxGrid& grid);

/// Fills an emptied grid (no rows, or its one blank row) with rows of columns cells; cell gives each cell's text.
void fillGrid(wxGrid& grid, int rows, int columns, const std::function<wxString(int row, int column)>& cell);
