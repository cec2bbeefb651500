#pragma once

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/testing.h>

#include <functional>
#include <utility>

/// A program dialog opened on its own: no parent, identifier 1, the given title, the own-dialog style;
/// then any further checks, and the answer given.
template <class Dialog>
class ExpectOwnDialog : public wxExpectModalBase<Dialog, ExpectOwnDialog<Dialog>>
{
public:
    ExpectOwnDialog(const wxString& title, int answer, std::function<void(Dialog*)> check = {})
        : title_(title), answer_(answer), check_(std::move(check))
    {
    }

protected:
    int OnInvoked(Dialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetParent(), nullptr);
        EXPECT_EQ(dlg->GetId(), 1);
        EXPECT_EQ(dlg->GetTitle().utf8_string(), title_.utf8_string());
        const long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxDIALOG_NO_PARENT;
        EXPECT_EQ(dlg->GetWindowStyleFlag() & style, style);
        if (check_)
            check_(dlg);
        return answer_;
    }

private:
    wxString title_;
    int answer_;
    std::function<void(Dialog*)> check_;
};
