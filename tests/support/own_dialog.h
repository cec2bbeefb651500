#pragma once

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/testing.h>

#include <cstdlib>
#include <functional>
#include <utility>

/// A program dialog opened on its own: no parent, or the window it opens centred over; identifier 1, the
/// given title, the own-dialog style; then any further checks, and the answer given.
template <class Dialog>
class ExpectOwnDialog : public wxExpectModalBase<Dialog, ExpectOwnDialog<Dialog>>
{
public:
    ExpectOwnDialog(const wxString& title, int answer, std::function<void(Dialog*)> check = {},
                    wxWindow* over = nullptr)
        : title_(title), answer_(answer), check_(std::move(check)), over_(over)
    {
    }

protected:
    int OnInvoked(Dialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetParent(), over_);
        if (over_) {
            const wxPoint centre = dlg->GetScreenRect().GetPosition() + dlg->GetSize() / 2;
            const wxPoint overCentre = over_->GetScreenRect().GetPosition() + over_->GetSize() / 2;
            EXPECT_LE(std::abs(centre.x - overCentre.x), 2) << "centred over its window";
            EXPECT_LE(std::abs(centre.y - overCentre.y), 2) << "centred over its window";
        }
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
    wxWindow* over_;
};
