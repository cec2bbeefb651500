#pragma once

#include <wx/defs.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class ChmHelpController;
class wxGrid;
class wxNotebook;
class wxPanel;
class wxWindow;

/// The dialogs both programs open are windows of their own, with a caption and a close box.
constexpr long ownDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT;

/// Fixes a window at one size: the layout neither grows nor shrinks it.
void fixSize(wxWindow& window, const wxSize& size);

/// Adds a notebook page (pageArea, pageStyle) holding one inner panel (panelArea), centred on the page in
/// a one-cell sizer with a 5-pixel border, on which the page's controls sit. The windows are named
/// name + "Page" and name + "Panel".
void addCentredPage(wxNotebook& notebook, const wxString& label, const wxString& name, wxWindowID pageId,
                    const wxRect& pageArea, long pageStyle, wxWindowID panelId, const wxRect& panelArea,
                    wxPanel*& page, wxPanel*& panel);

/// Cell and label sizes of a grid, in pixels.
struct GridCellSizes
{
    int column;
    int row;
    int rowLabel;
    int columnLabel;
};

/// A history list of one row and eight columns, its cells selected one by one.
wxGrid* newHistoryGrid(wxWindow* parent, wxWindowID id, const wxRect& area, long style, const wxString& name,
                       const GridCellSizes& sizes);

/// Gives a grid its default cell sizes and its label sizes.
void setCellSizes(wxGrid& grid, const GridCellSizes& sizes);

/// Labels the eight columns of a history list (ID, name, department, date and time in and out, remarks),
/// each label fitted to its column.
void labelHistoryColumns(wxGrid& grid);

/// Shows the help file of this name, which sits beside the store in the working directory, at its
/// contents page. help keeps the opened file for the next call and opens it again only when the path
/// changed. Where no platform viewer reports a file that cannot be opened, an error message says so;
/// false then.
bool showHelpContents(wxWindow* parent, const wxString& fileName, std::unique_ptr<ChmHelpController>& help,
                      wxString& openedPath);
