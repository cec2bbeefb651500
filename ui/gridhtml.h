#pragma once

#include <wx/string.h>

class wxGrid;

/// The HTML table document of a grid's column labels and cells, as both programs print and save it.
wxString gridDocument(const wxGrid& grid);
