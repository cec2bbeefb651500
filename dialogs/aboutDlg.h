#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;

/// What differs between the programs that show the About dialog; each program links its own.
struct AboutProgram
{
    wxString version;           // the program name and version
    int versionWidth;           // width of the version label
    const char* const* picture; // the 32x32 picture beside the version (XPM)
    const char* const* icon;    // the dialog's icon (XPM), or nullptr for none
};

/// Defined once per program (the kiosk in kiosk/aboutinfo.cpp).
const AboutProgram& aboutProgram();

/// Names the program and its version.
class aboutDlg : public wxDialog
{
public:
    // Inline, so the program's own code asks for its about info: the linker then finds the
    // definition in the program's library whatever the order the libraries are linked in.
    aboutDlg(wxWindow* parent, wxWindowID id = 1, const wxString& title = "About",
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT)
        : wxDialog(parent, id, title, position, size, style)
    {
        CreateGUIControls(aboutProgram());
    }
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
