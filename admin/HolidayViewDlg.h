#pragma once

#include "ui/framepieces.h"

#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxDatePickerCtrl;
class wxGrid;
class wxGridRangeSelectEvent;
class wxPanel;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

/// The list of public holidays the payroll counts, with Add Date, Update and Delete.
class HolidayViewDlg : public wxDialog
{
public:
    HolidayViewDlg(wxWindow* parent, wxWindowID id = 1, const wxString& title = "View Holidays",
                   const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = ownDialogStyle);
    virtual ~HolidayViewDlg();

    /// Reloads the table from the store: one row per holiday, or one empty row when there is none.
    /// Reads the list again; a store that cannot be read is said in an error box unless one was just shown.
    void refreshHolidayList(bool failureSaid = false);

    void holiUpdateButtonClick(wxCommandEvent& event);
    void holiHoliListGridRangeSelect(wxGridRangeSelectEvent& event);
    void holiDeleteButtonClick(wxCommandEvent& event);
    void holiCloseButtonClick(wxCommandEvent& event);
    void holiAddDateButtonClick(wxCommandEvent& event);

    /// Holidays the last refresh put into the table; 0 when it holds only its empty row.
    int rowCount = 0;

    wxDatePickerCtrl* holiAddDate = nullptr;
    wxStaticText* holiDateLabel = nullptr;
    wxButton* holiAddDateButton = nullptr;
    wxStaticBox* holiListBox = nullptr;
    wxStaticText* holiNameLabel = nullptr;
    wxTextCtrl* holiNameField = nullptr;
    wxButton* holiCloseButton = nullptr;
    wxButton* holiDeleteButton = nullptr;
    wxPanel* holiGridPanel = nullptr;
    wxGrid* holiHoliListGrid = nullptr;
    wxButton* holiUpdateButton = nullptr;

    enum
    {
        ID_HOLIADDDATE = 1001,
        ID_HOLIDATELABEL = 1003,
        ID_HOLIADDDATEBUTTON = 1004,
        ID_HOLILISTBOX = 1005,
        ID_HOLINAMELABEL = 1006,
        ID_HOLINAMEFIELD = 1007,
        ID_HOLICLOSEBUTTON = 1009,
        ID_HOLIDELETEBUTTON = 1010,
        ID_HOLIGRIDPANEL = 1023,
        ID_HOLIHOLILISTGRID = 1024,
        ID_HOLIUPDATEBUTTON = 1025,
    };

private:
    void CreateGUIControls();
    /// The picker's day as MM-DD; the year is dropped because a holiday recurs every year.
    wxString pickedDay() const;

    wxDECLARE_EVENT_TABLE();
};
