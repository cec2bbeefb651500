// Looks at the desktop the kiosk locks, from another program on the same Wine desktop:
//   lockdown_probe taskbar OUT    writes "visible=V enabled=E" for the taskbar window (none when absent)
//   lockdown_probe keys OUT       presses the shortcut keys at a window of its own and writes which arrived,
//                                 e.g. "lwin=0 rwin=0 ctrlesc=0 tab=1 alttab=0 altesc=0 altf4=0"
//   lockdown_probe close TITLE    asks the top-level window of that title to close
//   lockdown_probe answer TITLE TEXT   types TEXT and Return into the window of that title, once it is there
//   lockdown_probe window TITLE OUT    writes "present" or "absent" for a top-level window of that title
// Writing to a file: a program started by Wine's desktop has no standard output of its own.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<UINT> arrived;   // virtual keys whose key-down reached the probe's window

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        arrived.push_back(static_cast<UINT>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        // Alt+F4 and Alt+Esc arrive as system commands when nothing swallowed them.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            arrived.push_back(VK_F4 | 0x1000);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void pump(DWORD milliseconds)
{
    const DWORD until = GetTickCount() + milliseconds;
    while (static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

INPUT key(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    if (vk == VK_LWIN || vk == VK_RWIN)
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return in;
}

/// Presses the keys down in order and lets them go in reverse; true when the last key's key-down arrived.
bool chord(HWND window, std::vector<WORD> keys)
{
    SetForegroundWindow(window);
    SetFocus(window);
    pump(150);
    arrived.clear();
    std::vector<INPUT> inputs;
    for (WORD k : keys)
        inputs.push_back(key(k, false));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        inputs.push_back(key(*it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pump(400);
    for (UINT k : arrived)
        if (k == keys.back() || (keys.back() == VK_F4 && k == (VK_F4 | 0x1000)))
            return true;
    return false;
}

int keys(const char* out)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = probeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OstrelLockdownProbe";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"lockdown probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                  100, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        return 2;
    pump(300);
    struct Case
    {
        const char* name;
        std::vector<WORD> keys;
    } cases[] = {
        {"lwin", {VK_LWIN}},
        {"rwin", {VK_RWIN}},
        {"ctrlesc", {VK_CONTROL, VK_ESCAPE}},
        {"tab", {VK_TAB}},
        {"alttab", {VK_MENU, VK_TAB}},
        {"altesc", {VK_MENU, VK_ESCAPE}},
        {"altf4", {VK_MENU, VK_F4}},
    };
    std::string result;
    for (const Case& c : cases) {
        if (!result.empty())
            result += " ";
        result += std::string(c.name) + "=" + (chord(window, c.keys) ? "1" : "0");
    }
    DestroyWindow(window);
    FILE* f = std::fopen(out, "w");
    if (!f)
        return 2;
    std::fprintf(f, "%s\n", result.c_str());
    std::fclose(f);
    return 0;
}

int taskbar(const char* out)
{
    HWND bar = FindWindowW(L"Shell_TrayWnd", nullptr);
    FILE* f = std::fopen(out, "w");
    if (!f)
        return 2;
    if (bar)
        std::fprintf(f, "visible=%d enabled=%d\n", IsWindowVisible(bar) ? 1 : 0, IsWindowEnabled(bar) ? 1 : 0);
    else
        std::fprintf(f, "none\n");
    std::fclose(f);
    return 0;
}

int closeWindow(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    if (!window)
        return 1;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

int answer(const char* title, const char* text)
{
    HWND window = nullptr;
    for (int tries = 0; tries < 300 && window == nullptr; ++tries) {
        window = FindWindowA(nullptr, title);
        if (window == nullptr)
            Sleep(100);
    }
    if (window == nullptr)
        return 1;
    SetForegroundWindow(window);
    Sleep(500);
    std::vector<INPUT> inputs;
    for (const char* c = text; *c != '\0'; ++c) {
        for (bool up : {false, true}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = static_cast<unsigned char>(*c);
            in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(in);
        }
    }
    inputs.push_back(key(VK_RETURN, false));
    inputs.push_back(key(VK_RETURN, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pump(300);
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "answer")
        return answer(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "window") {
        FILE* f = std::fopen(argv[3], "w");
        if (!f)
            return 2;
        std::fprintf(f, "%s\n", FindWindowA(nullptr, argv[2]) ? "present" : "absent");
        std::fclose(f);
        return 0;
    }
    if (argc != 3)
        return 2;
    const std::string command = argv[1];
    if (command == "taskbar")
        return taskbar(argv[2]);
    if (command == "keys")
        return keys(argv[2]);
    if (command == "close")
        return closeWindow(argv[2]);
    return 2;
}
