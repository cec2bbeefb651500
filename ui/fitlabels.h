#pragma once

#include <wx/font.h>

class wxGrid;
class wxWindow;

/// A sans-serif font of this size and weight in the named face where that face is installed, and
/// in the system's sans-serif where not: for a missing name the font matcher may pick any face,
/// even one of symbols.
wxFont swissFont(int points, wxFontWeight weight, const wxString& face);

/// Gives each static text under root whose label is wider than its fixed box a face half a point
/// smaller at a time, down to minPoints, so a layout drawn for a narrower face still reads whole.
/// Positions and sizes stay as they were.
void fitLabels(wxWindow* root, double minPoints = 6.0);

/// Gives the grid's column labels a face half a point smaller at a time, down to minPoints, until
/// each fits its column. Call it once the labels and column widths are set.
void fitColumnLabels(wxGrid& grid, double minPoints = 6.0);

/// Lets a drop-down list drawn at a fixed height show its text whole: the toolkit's own padding
/// is meant for taller controls. Call once, before the first window is made.
void useCompactChoices();
