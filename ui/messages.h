#pragma once

#include <wx/string.h>

class wxWindow;

/// An error box: what was not done and why.
void showError(wxWindow* parent, const wxString& text);

/// A WARNING question whose default answer is No, so a stray Enter changes nothing; true for Yes.
bool askNoByDefault(wxWindow* parent, const wxString& text);
