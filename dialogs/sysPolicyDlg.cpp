/*
 * Lets a policy level be picked with a slider, with a picture and a description that follow it.
 * Both constructors build the controls and go through showLevel; they differ in where the level
 * comes from and in whether OK writes it to the store. Moving the slider refreshes the picture and
 * description, and nothing is stored until OK. The buttons and the close box all end in
 * closeDialog, which hands its code to ShowModal or destroys a modeless dialog.
 */
#include "dialogs/sysPolicyDlg.h"

#include "store/db.h"
#include "store/store_conf.h"
#include "ui/fitlabels.h"
#include "domain/policylevels.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>

wxBEGIN_EVENT_TABLE(MyCanvas, wxPanel)
    EVT_PAINT(MyCanvas::OnPaint)
wxEND_EVENT_TABLE()

MyCanvas::MyCanvas(wxWindow* parent, wxImage image)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      bitmap(image.IsOk() ? wxBitmap(image) : wxBitmap())
{
    // The panel takes the picture's size; without a usable image it keeps the default size and
    // paints nothing.
    if (bitmap.IsOk())
        SetSize(bitmap.GetWidth(), bitmap.GetHeight());
}

MyCanvas::~MyCanvas() = default;

void MyCanvas::OnPaint(wxPaintEvent&)
{
    // Created even when there is no picture: a paint handler must make a wxPaintDC, or on Windows
    // the region stays invalid and paint events keep coming.
    wxPaintDC dc(this);
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, true);
}

wxBEGIN_EVENT_TABLE(sysPolicyDlg, wxDialog)
    EVT_CLOSE(sysPolicyDlg::sysPolicyDlgClose)
    EVT_BUTTON(ID_SYSPOLCANCELBUTTON, sysPolicyDlg::syspolCancelButtonClick)
    EVT_BUTTON(ID_SYSPOLOKBUTTON, sysPolicyDlg::syspolOKButtonClick)
    // The picture and description follow the slider however it is moved.
    EVT_COMMAND_SCROLL(ID_SYSPOLLEVELSLIDER, sysPolicyDlg::syspolLevelSliderScroll)
wxEND_EVENT_TABLE()

sysPolicyDlg::sysPolicyDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style)
{
    CreateGUIControls();

    SQLiteDB db(store::programStore());
    showLevel(db.getSysPolicyLevel());
}

// Clearing storesItself_ makes OK only close the dialog, so the caller must read the slider before
// the dialog is destroyed.
sysPolicyDlg::sysPolicyDlg(wxWindow* parent, StoredLevel stored, wxWindowID id, const wxString& title, long style)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, style), storesItself_(false)
{
    CreateGUIControls();
    showLevel(stored.level);
}

// SetValue sends no scroll event, so the picture and description are set here as well. A level of
// 0 looks for the file "level0", puts the slider on 1 and leaves the description empty.
void sysPolicyDlg::showLevel(int level)
{
    showLevelPicture(level);
    syspolLevelSlider->SetValue(level); // the slider clamps a stored value outside 1 to 8
    syspolDescLabel->SetLabel(stringSelect(level));
}

sysPolicyDlg::~sysPolicyDlg() = default;

void sysPolicyDlg::CreateGUIControls()
{
    syspolLevelSlider = new wxSlider(this, ID_SYSPOLLEVELSLIDER, lowestPolicyLevel, lowestPolicyLevel,
                                     highestPolicyLevel, wxPoint(21, 38), wxSize(45, 222),
                                     wxSL_VERTICAL | wxSL_AUTOTICKS | wxSL_LABELS | wxSL_SELRANGE,
                                     wxDefaultValidator, "syspolLevelSlider");
    syspolLevelLabel = new wxStaticText(this, ID_SYSPOLLEVELLABEL, "Policy Level", wxPoint(15, 13), wxSize(61, 17),
                                        0, "syspolLevelLabel");
    syspolOKButton = new wxButton(this, ID_SYSPOLOKBUTTON, "OK", wxPoint(204, 272), wxSize(75, 25), 0,
                                  wxDefaultValidator, "syspolOKButton");
    syspolCancelButton = new wxButton(this, ID_SYSPOLCANCELBUTTON, "Cancel", wxPoint(286, 272), wxSize(75, 25), 0,
                                      wxDefaultValidator, "syspolCancelButton");
    syspolDescBox = new wxStaticBox(this, ID_SYSPOLDESCBOX, "Description", wxPoint(110, 177), wxSize(252, 84), 0,
                                    "syspolDescBox");
    // wxST_NO_AUTORESIZE keeps the label at this size inside the box; without it SetLabel would
    // resize the label to each new description.
    syspolDescLabel = new wxStaticText(this, ID_SYSPOLDESCLABEL, "All system policy disabled.", wxPoint(117, 193),
                                       wxSize(236, 60), wxST_NO_AUTORESIZE, "syspolDescLabel");
    syspolPicturePanel = new wxPanel(this, ID_SYSPOLPICTUREPANEL, wxPoint(134, 19), wxSize(200, 150),
                                     wxTAB_TRAVERSAL | wxNO_BORDER, "syspolPicturePanel");

    SetTitle("System Policy Settings");
    SetSize(8, 8, 400, 334);
    Center();
    fitLabels(this);
}

wxString sysPolicyDlg::stringSelect(int level)
{
    const PolicyLevel* entry = policyLevel(level);
    return entry != nullptr ? wxString(entry->description) : wxString();
}

void sysPolicyDlg::showLevelPicture(int level)
{
    // Level 3 reads the file "level3" from the working folder; the name has no extension, so the
    // type is given outright. Loading into a local image first means that a failure leaves the
    // current canvas untouched.
    wxImage image;
    if (!image.LoadFile(wxString::Format("level%d", level), wxBITMAP_TYPE_BMP))
        return;
    // The old canvas goes now; the dialog's destruction releases only the one left.
    if (canvas)
        canvas->Destroy();
    canvas = new MyCanvas(syspolPicturePanel, image);
}

void sysPolicyDlg::closeDialog(int code)
{
    if (IsModal())
        EndModal(code);
    else
        Destroy();
}

void sysPolicyDlg::sysPolicyDlgClose(wxCloseEvent&)
{
    closeDialog(wxID_CANCEL);
}

void sysPolicyDlg::syspolCancelButtonClick(wxCommandEvent&)
{
    closeDialog(wxID_CANCEL);
}

void sysPolicyDlg::syspolOKButtonClick(wxCommandEvent&)
{
    if (!storesItself_) {
        closeDialog(wxID_OK);
        return;
    }
    SQLiteDB db(store::programStore());
    db.setSysPolicyLevel(std::to_string(syspolLevelSlider->GetValue()));
    // The administrator is still here: a level that did not reach the store must not pass silently.
    if (db.resultCode != 0)
        wxMessageBox("The policy level could not be stored.", "Error", wxOK | wxICON_ERROR, this);
    closeDialog(wxID_OK);
}

void sysPolicyDlg::syspolLevelSliderScroll(wxScrollEvent&)
{
    // The slider already holds the new value here, so unlike showLevel this only brings the
    // picture and description up to it.
    const int level = syspolLevelSlider->GetValue();
    showLevelPicture(level);
    syspolDescLabel->SetLabel(stringSelect(level));
}
