// Another program's hold on keys of the X display, for the real-desktop lock test.
//   key_holder hold KEY...  grabs each KEY on the root window (Super_L, or ctrl+Escape) and prints "ready",
//                           then one line for each key event it receives, until it is ended
//   key_holder try KEY      exit status 0 when KEY could be grabbed (and is let go again), 1 when another
//                           program holds it, 2 on wrong usage or no display
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool refused = false;

int noteError(Display*, XErrorEvent*)
{
    refused = true;
    return 0;
}

struct Key
{
    KeyCode code = 0;
    unsigned modifiers = AnyModifier;
};

Key keyOf(Display* display, std::string name)
{
    Key key;
    if (name.rfind("ctrl+", 0) == 0) {
        key.modifiers = ControlMask;
        name = name.substr(5);
    }
    key.code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
    return key;
}

bool grab(Display* display, const Key& key)
{
    refused = false;
    XGrabKey(display, key.code, key.modifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    return !refused;
}

}

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "hold") != 0 && std::strcmp(argv[1], "try") != 0))
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    XSetErrorHandler(noteError);
    if (std::strcmp(argv[1], "try") == 0) {
        const bool free = grab(display, keyOf(display, argv[2]));
        XCloseDisplay(display);
        return free ? 0 : 1;
    }

    for (int i = 2; i < argc; ++i)
        if (!grab(display, keyOf(display, argv[i])))
            std::printf("refused %s\n", argv[i]);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            std::printf("%s %s\n", event.type == KeyPress ? "press" : "release",
                        XKeysymToString(XkbKeycodeToKeysym(display, event.xkey.keycode, 0, 0)));
            std::fflush(stdout);
        }
    }
}
