#pragma once

/// Chooses the store this program uses from its working folder (the server "store.conf" names, or else
/// "staff.db") before any window or thread reads it. When store.conf cannot be used, says why in an error
/// box and gives false: the program must not start on another store than the one meant.
bool chooseProgramStore();
