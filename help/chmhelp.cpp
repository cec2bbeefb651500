#include "help/chmhelp.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

wxPoint centredOver(const wxSize& size, const wxRect& over, const wxRect& screen)
{
    wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    // A window larger than the screen keeps its title bar on the screen.
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - size.y));
    return at;
}

#ifdef __WXMSW__

#include <wx/msw/helpchm.h>

struct ChmHelpController::Session
{
    explicit Session(wxWindow* parent) : help(parent) {}
    wxCHMHelpController help;
};

ChmHelpController::ChmHelpController(wxWindow* parent) : parent_(parent) {}

ChmHelpController::~ChmHelpController() = default;

bool ChmHelpController::Initialize(const wxString& chmFile)
{
    session_ = std::make_shared<Session>(parent_);
    if (!session_->help.Initialize(chmFile)) {
        session_.reset();
        return false;
    }
    return true;
}

bool ChmHelpController::DisplayContents()
{
    return session_ && session_->help.DisplayContents();
}

wxHtmlHelpController* ChmHelpController::viewer() const
{
    return nullptr;
}

#else // the toolkit has no CHM reader here: unpack the pages and show them with the HTML help viewer

#include <wx/app.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/sysopt.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// Folders of unpacked pages still on disk; the last ones go when the program ends.
struct FolderSweeper
{
    std::vector<std::string> folders;
    ~FolderSweeper()
    {
        for (const auto& f : folders) {
            std::error_code ec;
            fs::remove_all(f, ec);
        }
    }
    void forget(const std::string& folder)
    {
        folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    }
};

FolderSweeper& sweeper()
{
    static FolderSweeper s;
    return s;
}

/// One line of a help project: cut at the first line break so a stored name cannot add options.
std::string oneLine(const std::string& s)
{
    return s.substr(0, s.find_first_of("\r\n"));
}

std::vector<unsigned char> readWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}

/// The viewer tells its session when the person closes it, so an abandoned session can go.
/// Its window has no parent: it stays usable after whoever asked for it has gone.
class ChmViewer : public wxHtmlHelpController
{
public:
    std::function<void()> onQuit;

    // No bookmarks: nothing keeps them from one showing to the next.
    ChmViewer() : wxHtmlHelpController(wxHF_DEFAULT_STYLE & ~wxHF_BOOKMARKS, nullptr) {}

protected:
    void OnQuit() override
    {
        if (onQuit)
            onQuit();
    }
};

struct ChmHelpController::Session
{
    std::string folder;
    ChmViewer viewer;
    bool abandoned = false;

    ~Session()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
        sweeper().forget(folder);
    }
};

namespace {

/// Sessions whose controller is gone while their viewer is still open. Never freed at exit:
/// by then the toolkit has torn down the viewer's window.
std::vector<std::shared_ptr<ChmHelpController::Session>>& abandonedSessions()
{
    static auto* sessions = new std::vector<std::shared_ptr<ChmHelpController::Session>>;
    return *sessions;
}

/// A session whose viewer is still open outlives its controller until the person closes it.
void keepWhileShown(const std::shared_ptr<ChmHelpController::Session>& session)
{
    if (session && session->viewer.GetFrame()) {
        session->abandoned = true;
        abandonedSessions().push_back(session);
    }
}

/// A name the help file gives for one of its own files, or empty when it points elsewhere.
std::string ownFileName(const std::string& stored)
{
    const std::string name = oneLine(stored);
    return chm::safeRelativeName(name.empty() || name[0] == '/' ? name : "/" + name);
}

}

ChmHelpController::ChmHelpController(wxWindow* parent) : parent_(parent) {}

ChmHelpController::~ChmHelpController()
{
    keepWhileShown(session_);
}

bool ChmHelpController::Initialize(const wxString& chmFile)
{
    keepWhileShown(session_);
    session_.reset();

    const std::string file = chmFile.utf8_string();
    if (!fs::is_regular_file(file))
        return false;

    std::string pattern = (fs::temp_directory_path() / "ostrel-help-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    auto session = std::make_shared<Session>();
    session->folder = pattern;
    sweeper().folders.push_back(pattern);

    if (!chm::extractAll(file, session->folder))
        return false;

    chm::SystemInfo info = chm::parseSystemFile(readWhole(fs::path(session->folder) / "#SYSTEM"));
    const std::string contents = ownFileName(info.contentsFile);
    const std::string index = ownFileName(info.indexFile);
    const std::string topic = ownFileName(info.defaultTopic);
    const std::string title = oneLine(info.title);

    const fs::path project = fs::path(session->folder) / "ostrel-help.hhp";
    {
        std::ofstream out(project, std::ios::binary);
        out << "[OPTIONS]\n";
        if (!contents.empty())
            out << "Contents file=" << contents << "\n";
        if (!index.empty())
            out << "Index file=" << index << "\n";
        if (!topic.empty())
            out << "Default topic=" << topic << "\n";
        out << "Title=" << (title.empty() ? fs::path(file).stem().string() : title) << "\n";
        if (!out)
            return false;
    }

    // Without this the toolkit asks the desktop's type database, which may not know .htm pages.
    wxSystemOptions::SetOption("filesys.no-mimetypesmanager", 1);

    std::weak_ptr<Session> weak = session;
    session->viewer.onQuit = [weak] {
        auto s = weak.lock();
        if (!s || !s->abandoned)
            return;
        // The viewer is still inside its close handler: let it finish before it goes.
        wxTheApp->CallAfter([s] {
            auto& list = abandonedSessions();
            list.erase(std::remove(list.begin(), list.end(), s), list.end());
        });
    };
    if (!session->viewer.AddBook(wxFileName(wxString::FromUTF8(project.string())), false))
        return false;
    session_ = session;
    return true;
}

bool ChmHelpController::DisplayContents()
{
    if (!session_)
        return false;
    const bool opening = session_->viewer.GetFrame() == nullptr;
    if (!session_->viewer.DisplayContents())
        return false;
    wxFrame* frame = session_->viewer.GetFrame();
    // The viewer has no parent, so nothing else puts it over the window that asked for it.
    if (opening && frame && parent_)
        frame->SetPosition(centredOver(frame->GetSize(), parent_->GetScreenRect(),
                                       wxDisplay(parent_).GetClientArea()));
    if (frame) {
        frame->Raise();
        frame->SetFocus();
    }
    return true;
}

wxHtmlHelpController* ChmHelpController::viewer() const
{
    return session_ ? &session_->viewer : nullptr;
}

#endif
