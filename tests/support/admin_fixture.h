#pragma once

#include "admin/OstrelAdminFrm.h"
#include "tests/support/gui_harness.h"
#include "tests/support/temp_store.h"
#include "store/db.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

inline const char* const adminPassword = "open sesame";

inline std::string text(const wxString& s)
{
    return s.utf8_string();
}

/// The start-up password prompt: checks its wording, types, presses a button. Its owner is not checked:
/// the window is still hidden while it is built, and the toolkit gives a hidden owner's dialog none.
class ExpectGatePrompt : public wxExpectModalBase<wxPasswordEntryDialog, ExpectGatePrompt>
{
public:
    ExpectGatePrompt(const wxString& typed, int answer) : typed_(typed), answer_(answer) {}

protected:
    int OnInvoked(wxPasswordEntryDialog* prompt) const override
    {
        EXPECT_EQ(text(prompt->GetTitle()), "Ostrel Admin");
        EXPECT_TRUE(showsText(prompt, "Enter admin password."));
        EXPECT_EQ(text(prompt->GetValue()), "");
        prompt->SetValue(typed_);
        return answer_;
    }

private:
    wxString typed_;
    int answer_;
};

/// A message box: its text (whole, or a part of it), caption, style flags (icon, default button) and owner (null: not checked, for boxes
/// shown while the window is being built and still hidden); answered with answer.
/// The text shown is kept in *shown when given, for checks of its own.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    ExpectMessage(const wxString& message, const wxString& caption, long icon, int answer, wxWindow* owner,
                  bool whole = true, std::string* shown = nullptr)
        : message_(message), caption_(caption), icon_(icon), answer_(answer), owner_(owner), whole_(whole),
          shown_(shown)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        const std::string got = text(box->GetMessage());
        if (whole_) {
            EXPECT_EQ(got, text(message_));
        } else {
            EXPECT_NE(got.find(text(message_)), std::string::npos) << got;
        }
        EXPECT_EQ(text(box->GetCaption()), text(caption_)) << got;
        EXPECT_EQ(box->GetMessageDialogStyle() & icon_, icon_) << got;
        if (owner_) {
            EXPECT_EQ(box->GetParent(), owner_) << got;
        }
        if (shown_)
            *shown_ = got;
        return answer_;
    }

private:
    wxString message_, caption_;
    long icon_;
    int answer_;
    wxWindow* owner_;
    bool whole_;
    std::string* shown_;
};

/// An error box with exactly this text.
inline ExpectMessage expectError(wxWindow* owner, const wxString& message)
{
    return ExpectMessage(message, "Error", wxICON_ERROR, wxID_OK, owner);
}

/// An "Info" box with exactly this text.
inline ExpectMessage expectInfo(wxWindow* owner, const wxString& message)
{
    return ExpectMessage(message, "Info", wxICON_INFORMATION, wxID_OK, owner);
}

/// An error box whose text contains part; the whole text lands in *shown.
inline ExpectMessage expectErrorWith(wxWindow* owner, const wxString& part, std::string* shown = nullptr)
{
    return ExpectMessage(part, "Error", wxICON_ERROR, wxID_OK, owner, false, shown);
}

/// A "WARNING" question, with No as its default button, answered Yes or No.
inline ExpectMessage expectWarning(wxWindow* owner, const wxString& question, bool yes)
{
    return ExpectMessage(question, "WARNING", wxICON_QUESTION | wxNO_DEFAULT, yes ? wxID_YES : wxID_NO, owner);
}

/// A file dialog answered with a path. A save dialog takes the path once the toolkit has passed it on.
/// An open dialog selects a file only from a folder it has loaded while shown, so there the path is
/// typed into its location field, as a person would, while it is shown for that moment.
class ExpectFile : public wxExpectModalBase<wxFileDialog, ExpectFile>
{
public:
    /// which names the window's member that points at the dialog while it asks.
    ExpectFile(wxFileDialog* const& which, const std::string& path, int answer = wxID_OK)
        : which_(&which), path_(path), answer_(answer)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        EXPECT_EQ(dlg, *which_) << "the dialog the window made for this question";
        EXPECT_EQ(text(dlg->GetMessage()), "Choose a file");
        if (answer_ != wxID_OK)
            return answer_;
        auto taken = [&] { return text(dlg->GetPath()) == path_; };
        if (dlg->HasFlag(wxFD_SAVE)) {
            dlg->SetPath(wxString::FromUTF8(path_));
        } else {
            dlg->Show();
            pumpEvents(std::chrono::milliseconds(300));
            wxUIActionSimulator keys;
            keys.Char('l', wxMOD_CONTROL);
            pumpEvents();
            keys.Text(path_.c_str());
        }
        waitUntil(taken);
        dlg->Hide();
        EXPECT_EQ(text(dlg->GetPath()), path_);
        return answer_;
    }

private:
    wxFileDialog* const* which_;
    std::string path_;
    int answer_;
};

/// A control of a page as it was made: the member (null for the boxes, which have none), identifier,
/// label (null where there is none to check), place, size (wxDefaultSize: not checked) and alignment.
struct PageControl
{
    wxWindow* window;
    int id;
    const char* label;
    wxPoint position;
    wxSize size;
    long align = 0;
};

/// Each control is the panel's child of that identifier, with its window name, label, place and size.
/// The tab order rearranges the children, so creation order shows only where nothing was moved.
inline void expectControls(wxWindow* panel, const std::vector<PageControl>& controls)
{
    EXPECT_EQ(panel->GetChildren().size(), controls.size()) << "no control more or less";
    for (const PageControl& c : controls) {
        SCOPED_TRACE(c.id);
        wxWindow* child = panel->FindWindow(c.id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetParent(), panel);
        if (c.window) {
            EXPECT_EQ(child, c.window);
            EXPECT_NE(wxWindow::FindWindowByName(child->GetName(), panel), nullptr);
        }
        if (c.label) {
            // IsKindOf, not wxDynamicCast: that macro static_casts first, undefined for a window of another class.
            auto* field = child->IsKindOf(wxCLASSINFO(wxTextCtrl)) ? static_cast<wxTextCtrl*>(child) : nullptr;
            EXPECT_EQ(text(field ? field->GetValue() : child->GetLabel()), c.label);
        }
        EXPECT_EQ(child->GetPosition(), c.position);
        if (c.size != wxDefaultSize) {
            EXPECT_EQ(child->GetSize(), c.size);
        }
        if (child->IsKindOf(wxCLASSINFO(wxStaticText))) {
            EXPECT_EQ(child->GetWindowStyleFlag() & (wxALIGN_RIGHT | wxALIGN_CENTRE_HORIZONTAL), c.align);
        }
    }
}

/// The window's file dialogs read the working folder in the background; that must end before the test's
/// folder goes, or the toolkit reports the lost folder in a dialog of its own that nobody answers.
inline void settleFileDialogs()
{
    pumpEvents(std::chrono::milliseconds(300));
}

/// Each test gets a new store with the administrator password in its own folder, and the console's
/// window opened on it with the right password.
class AdminTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeStore();
        {
            SQLiteDB db(storeFileName);
            db.setAdminPW(adminPassword);
            ASSERT_EQ(db.resultCode, 0);
        }
        seed();
        openWindow();
    }

    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        EXPECT_TRUE(windowGone());
    }

    /// Puts the test's rows into the store before the window reads it.
    virtual void seed() {}

    void openWindow()
    {
        wxTEST_DIALOG(frame = new OstrelAdminFrm(nullptr), ExpectGatePrompt(adminPassword, wxID_OK));
        ASSERT_TRUE(frame);
        frame->Show();
        pumpEvents();
    }

    /// Chooses a menu item as a person would.
    void menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    /// Lets the toolkit delete windows whose destruction is pending; true once the window is gone.
    bool windowGone()
    {
        const bool gone = waitUntil([&] {
            wxTheApp->ProcessIdle();
            return !frame;
        });
        settleFileDialogs();
        return gone;
    }

    TempDir dir_;
    wxWeakRef<OstrelAdminFrm> frame;
};
