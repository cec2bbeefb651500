/*
 * Builds window parts with fixed measurements and opens the help file. A history grid is created
 * with its cell sizes first and labelled afterwards, because the label fitting measures text
 * against the column widths. The help function keeps its state in two variables of the caller, the
 * controller and the path it was opened with, which must be passed together on each call.
 */
#include "ui/framepieces.h"

#include "help/chmhelp.h"
#include "ui/fitlabels.h"

#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>

void fixSize(wxWindow& window, const wxSize& size)
{
    window.SetSize(size);
    window.SetMinSize(size);
    window.SetMaxSize(size);
}

// page and panel are outputs. Their parent windows own and delete them, so the caller must not.
void addCentredPage(wxNotebook& notebook, const wxString& label, const wxString& name, wxWindowID pageId,
                    const wxRect& pageArea, long pageStyle, wxWindowID panelId, const wxRect& panelArea,
                    wxPanel*& page, wxPanel*& panel)
{
    page = new wxPanel(&notebook, pageId, pageArea.GetPosition(), pageArea.GetSize(), pageStyle, name + "Page");
    notebook.AddPage(page, label, false);
    wxGridSizer* pageSizer = new wxGridSizer(1, 1, 0, 0);
    page->SetSizer(pageSizer);
    page->SetAutoLayout(true);
    panel = new wxPanel(page, panelId, panelArea.GetPosition(), panelArea.GetSize(), wxNO_BORDER | wxTAB_TRAVERSAL,
                        name + "Panel");
    // Proportion 0 without wxEXPAND keeps the panel at its own size while the page around it
    // grows.
    pageSizer->Add(panel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

wxGrid* newHistoryGrid(wxWindow* parent, wxWindowID id, const wxRect& area, long style, const wxString& name,
                       const GridCellSizes& sizes)
{
    wxGrid* grid = new wxGrid(parent, id, area.GetPosition(), area.GetSize(), style, name);
    grid->CreateGrid(1, 8, wxGrid::wxGridSelectCells);
    setCellSizes(*grid, sizes);
    return grid;
}

void setCellSizes(wxGrid& grid, const GridCellSizes& sizes)
{
    // The true argument also resizes existing columns, so widths set one by one before this call
    // are lost.
    grid.SetDefaultColSize(sizes.column, true);
    grid.SetDefaultRowSize(sizes.row, true);
    grid.SetRowLabelSize(sizes.rowLabel);
    grid.SetColLabelSize(sizes.columnLabel);
}

void labelHistoryColumns(wxGrid& grid)
{
    static const char* const labels[] = {"ID", "Name", "Dept", "Date In", "Time In", "Date Out", "Time Out",
                                         "Remarks"};
    // The bound 8 must match both the label array and the column count in newHistoryGrid.
    for (int c = 0; c < 8; ++c)
        grid.SetColLabelValue(c, labels[c]);
    fitColumnLabels(grid);
}

bool showHelpContents(wxWindow* parent, const wxString& fileName, std::unique_ptr<ChmHelpController>& help,
                      wxString& openedPath)
{
    // The help file sits beside the store in the working directory.
    const wxString helpFile = wxGetCwd() + wxFileName::GetPathSeparator() + fileName;
    if (!help || helpFile != openedPath) {
        help = std::make_unique<ChmHelpController>(parent);
        openedPath = helpFile;
        // openedPath is already set here, so dropping the controller is what makes the next call
        // try the same path again.
        if (!help->Initialize(helpFile))
            help.reset();
    }
    // Where no platform viewer reports a missing file, the program says so itself.
    if (!help || !help->DisplayContents()) {
        wxLogError("The help file \"%s\" could not be opened.", helpFile);
        return false;
    }
    return true;
}
