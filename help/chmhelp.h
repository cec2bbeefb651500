#pragma once

#include "help/chmfile.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxWindow;
class wxHtmlHelpController;

/// Shows a compiled HTML help file (.chm) at its contents page.
/// On Windows the platform's viewer shows it; elsewhere its pages are unpacked to a
/// temporary folder and shown by the toolkit's HTML help viewer.
/// The viewer stays open after this object is gone, until the person closes it.
class ChmHelpController
{
public:
    explicit ChmHelpController(wxWindow* parent = nullptr);
    ~ChmHelpController();
    ChmHelpController(const ChmHelpController&) = delete;
    ChmHelpController& operator=(const ChmHelpController&) = delete;

    /// Opens the help file; false when it is missing or cannot be read.
    bool Initialize(const wxString& chmFile);
    /// Shows the viewer at the help file's contents page.
    bool DisplayContents();

    /// The HTML help viewer showing the unpacked pages (null on Windows or before Initialize succeeded).
    wxHtmlHelpController* viewer() const;

    struct Session; // what one opened help file holds; may outlive this object while its viewer is open

private:
    wxWindow* parent_;
    std::shared_ptr<Session> session_;
};

/// The top-left corner that puts a window of this size in the middle of the rectangle over, moved
/// as little as needed to stay on the screen.
wxPoint centredOver(const wxSize& size, const wxRect& over, const wxRect& screen);
