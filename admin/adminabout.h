#pragma once

struct AboutProgram;

/// The console's name, version and picture for the shared About dialog.
const AboutProgram& adminAbout();
