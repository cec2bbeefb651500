#pragma once

#include "kiosk/OstrelFrm.h"
#include "tests/support/gui_harness.h"
#include "tests/support/temp_store.h"

#include <wx/app.h>
#include <wx/weakref.h>

#include <memory>

/// Each test gets a new store in its own folder and a kiosk window on it, shown as at start-up.
class KioskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeStore();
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
        frame = new OstrelFrm(nullptr);
        // A slow test must not see the kiosk tidy itself away; the tests of that return shorten it.
        frame->setIdleReturnDelay(10 * 60 * 1000);
        frame->setResultClearDelay(10 * 60 * 1000);
        frame->Show();
        pumpEvents();
        // The departments are read off the window thread: the page is as at start-up once they are in.
        EXPECT_TRUE(storeAnswered());
    }

    /// Waits for the answer to everything asked of the store; false when one has not come in time.
    bool storeAnswered() const
    {
        return waitUntil([&] { return !frame->storeWaiting(); }, std::chrono::seconds(30));
    }

    /// Lets the toolkit delete windows whose destruction is pending; true once the window is gone.
    bool windowGone()
    {
        return waitUntil([&] {
            wxTheApp->ProcessIdle();
            return !frame;
        });
    }

    TempDir dir_;
    wxWeakRef<OstrelFrm> frame;
};

inline std::string text(const wxString& s)
{
    return s.utf8_string();
}
