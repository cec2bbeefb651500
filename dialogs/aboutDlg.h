#pragma once

#include "ui/framepieces.h"

#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;

/// What differs between the programs that show the About dialog; each program passes its own.
struct AboutProgram
{
    wxString version;           // the program name and version
    int versionWidth;           // width of the version label
    const char* const* picture; // the 32x32 picture beside the version (XPM)
    const char* const* icon;    // the dialog's icon (XPM), or nullptr for none
};

/// Names the program and its version.
class aboutDlg : public wxDialog
{
public:
    aboutDlg(wxWindow* parent, const AboutProgram& program, wxWindowID id = 1, const wxString& title = "About",
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = ownDialogStyle);
    virtual ~aboutDlg();

    wxStaticText* aboutNoticeLabel = nullptr;
    wxStaticBitmap* aboutStaticBitmap = nullptr;
    wxStaticText* aboutVerLabel = nullptr;
    wxButton* aboutOKButton = nullptr;

    void aboutDlgClose(wxCloseEvent& event);
    void aboutOKButtonClick(wxCommandEvent& event);

    enum
    {
        ID_ABOUTOKBUTTON = 1001,
        ID_ABOUTVERLABEL = 1005,
        ID_ABOUTSTATICBITMAP = 1007,
        ID_ABOUTNOTICELABEL = 1008,
    };

private:
    void CreateGUIControls(const AboutProgram& program);
    /// Ends the dialog: ends the modal loop when shown modally, else destroys the window.
    void closeDialog(int code);

    wxDECLARE_EVENT_TABLE();
};
