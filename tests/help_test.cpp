// The controller that shows the kiosk's help file as built.
#include "help/chmhelp.h"

#include "tests/support/gui_harness.h"
#include "tests/support/temp_store.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBuiltHelp = std::string(OSTREL_RUN_DIR) + "/ostrel.chm";

// Gives each test its own copy of the built help file in the working directory, so a test may
// delete or overwrite it. TearDown closes whatever windows the test left open, because a help
// viewer can outlive the controller that opened it and would otherwise still be there for the next
// test.
class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override { fs::copy_file(kBuiltHelp, "ostrel.chm"); }

    void TearDown() override
    {
        // The loop runs over a copy, since closing windows may change wxTopLevelWindows under it.
        const std::vector<wxWindow*> open(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        for (wxWindow* w : open)
            w->Close(true);
        // wxWidgets puts off deleting a closed top-level window until events are processed.
        pumpEvents();
    }

    /// The help path as the kiosk forms it: the working directory and the file name.
    static wxString helpPath() { return wxGetCwd() + wxFileName::GetPathSeparator() + "ostrel.chm"; }

    // Needs a viewer that has been displayed: before that there is no help window to ask.
    static std::vector<std::string> contentsNames(wxHtmlHelpController* viewer)
    {
        std::vector<std::string> names;
        const wxHtmlHelpDataItems& items = viewer->GetHelpWindow()->GetData()->GetContentsArray();
        for (size_t i = 0; i < items.size(); ++i)
            names.push_back(items[i].name.utf8_string());
        return names;
    }

    /// The folder the viewer reads the unpacked pages from.
    static wxString unpackFolder(wxHtmlHelpController* viewer)
    {
        // Goes through the help data and not the help window, so it works after Initialize alone.
        // The base path is a URL and has to be turned into a file name before the folder can be
        // looked up on disk.
        const auto& books = viewer->GetHelpData()->GetBookRecArray();
        return books.empty() ? wxString() : wxFileSystem::URLToFileName(books[0].GetBasePath()).GetFullPath();
    }

    // Built with the fixture, so it is there before SetUp copies the file and lasts until after
    // TearDown.
    TempDir dir_;
};

TEST_F(HelpViewerTest, OpensTheHelpFileAtItsContentsPage)
{
    ChmHelpController help;
    ASSERT_TRUE(help.Initialize(helpPath()));
    ASSERT_TRUE(help.DisplayContents());
    wxHtmlHelpController* viewer = help.viewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->GetFrame(), nullptr);
    EXPECT_TRUE(viewer->GetFrame()->IsShown());

    wxHtmlWindow* page = viewer->GetHelpWindow()->GetHtmlWindow();
    // The page may open only once events have run, so the test waits for it before it reads the
    // title.
    ASSERT_TRUE(waitUntil([&] { return page->GetOpenedPage().EndsWith("index.html"); }))
        << page->GetOpenedPage();
    // Read as a page, not as plain text: its title comes from the markup.
    EXPECT_EQ(page->GetOpenedPageTitle(), "Welcome to Ostrel");

    const auto names = contentsNames(viewer);
    for (const char* title : {"Welcome to Ostrel", "Signing in and out", "The Logs page", "The System page",
                              "Policy levels"})
        EXPECT_NE(std::find(names.begin(), names.end(), title), names.end()) << title;
}

TEST_F(HelpViewerTest, MissingOrBrokenHelpFileIsRefused)
{
    struct Case
    {
        const char* what;
        const char* content; // null: no file at all
    };
    // A null content leaves no file, while "" makes an empty one; the two are different failures.
    const Case cases[] = {{"missing", nullptr}, {"empty", ""}, {"not a help file", "just some text\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copy from SetUp or the file of the case before. After "missing" there is
        // nothing to remove, which fs::remove accepts.
        fs::remove("ostrel.chm");
        if (c.content)
            std::ofstream("ostrel.chm") << c.content;
        LogCapture log;
        ChmHelpController help;
        EXPECT_FALSE(help.Initialize(helpPath()));
        // Asking for the contents after a failed Initialize must be refused too, and no viewer may
        // be left behind.
        EXPECT_FALSE(help.DisplayContents());
        EXPECT_EQ(help.viewer(), nullptr);
    }
}

TEST_F(HelpViewerTest, UnpackedPagesGoWhenNoLongerShown)
{
    wxString folder;
    {
        // The block ends the controller's life before the last check; the folder's name is copied
        // out first, since the viewer can't be asked afterwards.
        ChmHelpController help;
        ASSERT_TRUE(help.Initialize(helpPath()));
        folder = unpackFolder(help.viewer());
        EXPECT_TRUE(wxDirExists(folder)) << folder;
    }
    EXPECT_FALSE(wxDirExists(folder)) << "nothing was shown: the pages go with the controller";
}

TEST_F(HelpViewerTest, ViewerOutlivesItsControllerUntilClosed)
{
    // A weak reference turns null when the frame is deleted, so the frame can still be asked about
    // after the controller has gone.
    wxWeakRef<wxFrame> frame;
    wxString folder;
    {
        ChmHelpController help;
        ASSERT_TRUE(help.Initialize(helpPath()));
        ASSERT_TRUE(help.DisplayContents());
        frame = help.viewer()->GetFrame();
        folder = unpackFolder(help.viewer());
    }
    // Lets a deletion that is merely pending take place, so a frame still alive below is really
    // staying open.
    pumpEvents();
    ASSERT_TRUE(frame) << "the help stays open for the person reading it";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(wxDirExists(folder));

    frame->Close();
    // Both the frame and its folder must go, and neither has to be gone when Close returns.
    EXPECT_TRUE(waitUntil([&] { return !frame && !wxDirExists(folder); }));
}

TEST_F(HelpViewerTest, ShowingAgainReusesTheOpenViewer)
{
    ChmHelpController help;
    ASSERT_TRUE(help.Initialize(helpPath()));
    ASSERT_TRUE(help.DisplayContents());
    wxFrame* first = help.viewer()->GetFrame();
    ASSERT_TRUE(help.DisplayContents());
    EXPECT_EQ(help.viewer()->GetFrame(), first);
}

TEST_F(HelpViewerTest, OpensCentredOverTheWindowThatAskedAndTakesTheFocus)
{
    wxFrame* kiosk = new wxFrame(nullptr, wxID_ANY, "Ostrel", wxPoint(300, 200), wxSize(600, 480));
    kiosk->Show();
    pumpEvents();
    ChmHelpController help(kiosk);
    ASSERT_TRUE(help.Initialize(helpPath()));
    ASSERT_TRUE(help.DisplayContents());
    wxFrame* viewer = help.viewer()->GetFrame();
    ASSERT_NE(viewer, nullptr);
    pumpEvents();
    const wxRect over = kiosk->GetScreenRect();
    const wxRect shown = viewer->GetScreenRect();
    // The middles are compared, as the two windows differ in size. The tolerance of 2 pixels takes
    // up the rounding of the halves.
    const wxPoint middle(over.x + over.width / 2, over.y + over.height / 2);
    EXPECT_NEAR(shown.x + shown.width / 2, middle.x, 2) << "not in the screen's corner";
    EXPECT_NEAR(shown.y + shown.height / 2, middle.y, 2);
    // The window system may activate the viewer late, so this waits; either sign of activation
    // will do.
    EXPECT_TRUE(waitUntil([&] { return wxGetActiveWindow() == viewer || viewer->IsActive(); }));
}

TEST(CentredOver, StaysOnTheScreen)
{
    const wxRect screen(0, 0, 1024, 768);
    struct Case
    {
        const char* what;
        wxSize size;
        wxRect over;
        wxPoint at;
    };
    // In the third case the centred x is 800 + (224 - 400) / 2 = 712, which would end at 1112, so
    // it moves back to 1024 - 400 = 624; y goes from 534 to 768 - 300 = 468. In the last, centring
    // gives -88 and -66, and both become 0: a window too large for the screen keeps its top left
    // corner visible.
    const Case cases[] = {
        {"smaller, in the middle", {200, 100}, {100, 100, 600, 400}, {300, 250}},
        {"larger than the window", {800, 600}, {100, 100, 600, 400}, {0, 0}},
        {"would run off the right and bottom", {400, 300}, {800, 600, 224, 168}, {624, 468}},
        {"larger than the screen", {1200, 900}, {0, 0, 1024, 768}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredOver(c.size, c.over, screen), c.at) << c.what;
}

}
