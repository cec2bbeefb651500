/*
 * Builds a fixed-layout About dialog from the program details its caller passes and closes it in
 * the way that fits how it was shown. The constructor creates the controls as children of the
 * dialog, so the window releases them with itself. The OK button and the window's close box both
 * arrive at closeDialog and differ in the result code alone.
 */
#include "dialogs/aboutDlg.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/icon.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(aboutDlg, wxDialog)
    EVT_CLOSE(aboutDlg::aboutDlgClose)
    EVT_BUTTON(ID_ABOUTOKBUTTON, aboutDlg::aboutOKButtonClick)
wxEND_EVENT_TABLE()

aboutDlg::aboutDlg(wxWindow* parent, const AboutProgram& program, wxWindowID id, const wxString& title,
                   const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style)
{
    CreateGUIControls(program);
}

aboutDlg::~aboutDlg() = default;

void aboutDlg::CreateGUIControls(const AboutProgram& program)
{
    aboutNoticeLabel = new wxStaticText(this, ID_ABOUTNOTICELABEL, "Staff time clock for a small workplace",
                                        wxPoint(18, 49), wxSize(281, 17), 0, "aboutNoticeLabel");
    aboutNoticeLabel->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, ""));

    aboutStaticBitmap = new wxStaticBitmap(this, ID_ABOUTSTATICBITMAP, wxBitmap(program.picture), wxPoint(20, 10),
                                           wxSize(32, 32), 0, "aboutStaticBitmap");
    aboutStaticBitmap->Enable(false);

    aboutVerLabel = new wxStaticText(this, ID_ABOUTVERLABEL, program.version, wxPoint(64, 11),
                                     wxSize(program.versionWidth, 17), 0, "aboutVerLabel");

    aboutOKButton = new wxButton(this, ID_ABOUTOKBUTTON, "OK", wxPoint(115, 166), wxSize(75, 25), 0,
                                 wxDefaultValidator, "aboutOKButton");

    SetTitle("About");
    if (program.icon)
        SetIcon(wxIcon(program.icon));
    // Replaces the size and position given to the constructor; Center then moves the dialog, so
    // the 8, 8 does not last.
    SetSize(8, 8, 320, 250);
    Center();
}

void aboutDlg::closeDialog(int code)
{
    // A modal dialog stays its creator's to release after ShowModal returns the code. A modeless
    // one releases itself, so it must be created with new.
    if (IsModal())
        EndModal(code);
    else
        Destroy();
}

void aboutDlg::aboutDlgClose(wxCloseEvent&)
{
    closeDialog(wxID_CANCEL);
}

void aboutDlg::aboutOKButtonClick(wxCommandEvent&)
{
    closeDialog(wxID_OK);
}
