#pragma once

#include "ui/framepieces.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>

class wxButton;
class wxSlider;
class wxStaticBox;
class wxStaticText;

/// A plain panel that shows one picture at its top-left corner.
class MyCanvas : public wxPanel
{
public:
    MyCanvas(wxWindow* parent, wxImage image);
    virtual ~MyCanvas();

    const wxBitmap& GetBitmap() const { return bitmap; }
    void OnPaint(wxPaintEvent& event);

private:
    wxBitmap bitmap;

    wxDECLARE_EVENT_TABLE();
};

/// Lets the administrator pick the kiosk's lock-down level (1 locks nothing, 8 everything).
/// Reads the stored level on opening and stores the chosen one itself on OK; or, given the stored level,
/// touches no store and leaves the chosen level (the slider's value after OK) to its caller.
class sysPolicyDlg : public wxDialog
{
public:
    sysPolicyDlg(wxWindow* parent, wxWindowID id = 1, const wxString& title = "System Policy Settings",
                 const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = ownDialogStyle);
    /// The level as the caller read it from the store.
    struct StoredLevel
    {
        int level;
    };
    sysPolicyDlg(wxWindow* parent, StoredLevel stored, wxWindowID id = 1,
                 const wxString& title = "System Policy Settings", long style = ownDialogStyle);
    virtual ~sysPolicyDlg();

    /// The description of a level, or empty text for anything outside 1 to 8.
    static wxString stringSelect(int level);

    wxSlider* syspolLevelSlider = nullptr;
    wxStaticText* syspolLevelLabel = nullptr;
    wxButton* syspolOKButton = nullptr;
    wxButton* syspolCancelButton = nullptr;
    wxStaticBox* syspolDescBox = nullptr;
    wxStaticText* syspolDescLabel = nullptr;
    wxPanel* syspolPicturePanel = nullptr;
    MyCanvas* canvas = nullptr; // child of syspolPicturePanel; absent until a picture was read

    void sysPolicyDlgClose(wxCloseEvent& event);
    void syspolCancelButtonClick(wxCommandEvent& event);
    void syspolOKButtonClick(wxCommandEvent& event);
    void syspolLevelSliderScroll(wxScrollEvent& event);

    enum
    {
        ID_SYSPOLLEVELSLIDER = 1001,
        ID_SYSPOLLEVELLABEL = 1002,
        ID_SYSPOLOKBUTTON = 1004,
        ID_SYSPOLCANCELBUTTON = 1006,
        ID_SYSPOLDESCBOX = 1008,
        ID_SYSPOLDESCLABEL = 1009,
        ID_SYSPOLPICTUREPANEL = 1010,
    };

private:
    void CreateGUIControls();
    /// Shows the picture of a level when its file can be read; otherwise keeps what is shown.
    void showLevelPicture(int level);
    /// Ends the dialog: ends the modal loop when shown modally, else destroys the window.
    void closeDialog(int code);
    /// Shows a level on the slider, picture and description.
    void showLevel(int level);

    bool storesItself_ = true;

    wxDECLARE_EVENT_TABLE();
};
