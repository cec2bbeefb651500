#pragma once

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

#ifndef __WXMSW__
namespace chm {

/// What a help file's #SYSTEM file names: its contents file, index, first page and title.
struct SystemInfo
{
    std::string contentsFile;
    std::string indexFile;
    std::string defaultTopic;
    std::string title;
};

/// Reads the entries of a #SYSTEM file; missing entries stay empty.
SystemInfo parseSystemFile(const std::vector<unsigned char>& data);

/// A stored name ("/pages/a.html") as a path relative to the unpack folder ("pages/a.html"),
/// or empty when it is not a plain path below the root ("..", empty parts, backslashes).
std::string safeRelativeName(const std::string& storedName);

/// The names of the files stored in a help file ("/index.html", "/#SYSTEM", ...);
/// empty when it cannot be read.
std::vector<std::string> listFiles(const std::string& chmFile);

/// Unpacks every stored file into folder (names without their leading '/');
/// names that would leave the folder are skipped. False when the help file cannot be read.
bool extractAll(const std::string& chmFile, const std::string& folder);

}
#endif
