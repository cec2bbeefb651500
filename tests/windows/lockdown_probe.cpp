// Looks at the desktop the kiosk locks, from another program on the same Wine desktop:
//   lockdown_probe taskbar OUT    writes "visible=V enabled=E" for the taskbar window (none when absent)
//   lockdown_probe watch DIR      stays, with a low-level keyboard hook of its own installed before the kiosk's;
//                                 for each file DIR\request-N it presses the shortcut keys and writes to
//                                 DIR\answer-N which of them got past the hooks installed after its own (the
//                                 kiosk's), e.g. "lwin=0 rwin=0 ctrlesc=0 tab=1 alttab=0 altesc=0 altf4=0";
//                                 it ends when DIR\stop appears. The keys are judged where they pass the hooks,
//                                 not where they land, as the kiosk may take the keys back from other windows.
//   lockdown_probe close TITLE    asks the top-level window of that title to close
//   lockdown_probe answer TITLE TEXT   types TEXT and Return into the window of that title, once it is there
//   lockdown_probe window TITLE OUT    writes "present" or "absent" for a top-level window of that title
// Writing to a file: a program started by Wine's desktop has no standard output of its own.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<DWORD> hooked;   // virtual keys whose key-down reached the probe's own hook
HHOOK ownHook = nullptr;

// A key between two chords, so each chord's keys are told apart; it passes every lock.
constexpr WORD separatorKey = VK_F24;

LRESULT CALLBACK watchProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN))
        hooked.push_back(reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode);
    return CallNextHookEx(ownHook, code, wParam, lParam);
}

/// The watch's window takes the keys that pass, so they open nothing; Alt+F4 does not close it.
LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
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

struct Chord
{
    const char* name;
    std::vector<WORD> keys;
};

const std::vector<Chord>& chords()
{
    static const std::vector<Chord> all = {
        {"lwin", {VK_LWIN}},
        {"rwin", {VK_RWIN}},
        {"ctrlesc", {VK_CONTROL, VK_ESCAPE}},
        {"tab", {VK_TAB}},
        {"alttab", {VK_MENU, VK_TAB}},
        {"altesc", {VK_MENU, VK_ESCAPE}},
        {"altf4", {VK_MENU, VK_F4}},
    };
    return all;
}

/// Presses every chord, a separator after each, and tells for each whether its last key passed the hooks.
std::string pressAndJudge(HWND window)
{
    SetForegroundWindow(window);
    pump(200);
    hooked.clear();
    std::vector<INPUT> inputs;
    for (const Chord& c : chords()) {
        for (WORD k : c.keys)
            inputs.push_back(key(k, false));
        for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it)
            inputs.push_back(key(*it, true));
        inputs.push_back(key(separatorKey, false));
        inputs.push_back(key(separatorKey, true));
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Every separator seen: every key has been judged.
    const DWORD until = GetTickCount() + 10000;
    auto separators = [] {
        size_t n = 0;
        for (DWORD k : hooked)
            n += k == separatorKey;
        return n;
    };
    while (separators() < chords().size() && static_cast<LONG>(until - GetTickCount()) > 0)
        pump(50);
    std::string result;
    size_t at = 0;
    for (const Chord& c : chords()) {
        bool passed = false;
        for (; at < hooked.size() && hooked[at] != separatorKey; ++at)
            passed = passed || hooked[at] == c.keys.back() || (c.keys.back() == VK_MENU && hooked[at] == VK_LMENU);
        ++at;
        if (!result.empty())
            result += " ";
        result += std::string(c.name) + "=" + (passed ? "1" : "0");
    }
    return result;
}

bool exists(const std::string& name)
{
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int watch(const std::string& dir)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = probeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OstrelLockdownWatch";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"lockdown watch", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                  300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    ownHook = SetWindowsHookExW(WH_KEYBOARD_LL, watchProc, GetModuleHandleW(nullptr), 0);
    if (!window || !ownHook)
        return 2;
    std::FILE* ready = std::fopen((dir + "\\ready").c_str(), "w");
    if (ready)
        std::fclose(ready);
    for (int n = 1; !exists(dir + "\\stop");) {
        const std::string request = dir + "\\request-" + std::to_string(n);
        if (!exists(request)) {
            pump(100);
            continue;
        }
        const std::string result = pressAndJudge(window);
        const std::string answer = dir + "\\answer-" + std::to_string(n);
        if (std::FILE* f = std::fopen((answer + ".tmp").c_str(), "w")) {
            std::fprintf(f, "%s\n", result.c_str());
            std::fclose(f);
            MoveFileA((answer + ".tmp").c_str(), answer.c_str());
        }
        DeleteFileA(request.c_str());
        ++n;
    }
    UnhookWindowsHookEx(ownHook);
    DestroyWindow(window);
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
    if (command == "watch")
        return watch(argv[2]);
    if (command == "close")
        return closeWindow(argv[2]);
    return 2;
}
