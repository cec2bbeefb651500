#pragma once

struct AboutProgram;

/// The kiosk's name, version and pictures for the shared About dialog.
const AboutProgram& kioskAbout();
