#pragma once

#include <wx/thread.h>

// Placeholder lock-down: the real one (desktop shell layer, keyboard hook, policy pass) replaces it.
class OSControls : public wxThread
{
public:
    OSControls() : wxThread(wxTHREAD_JOINABLE) {}

    void runPolicy() {}
    void enableDesktop(bool) {}
    void enableTaskbar(bool) {}
    void enableTaskmanager(bool) {}

protected:
    ExitCode Entry() override
    {
        while (!TestDestroy())
            Sleep(200);
        return nullptr;
    }
};
