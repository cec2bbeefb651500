#pragma once

#include <string>
#include <vector>

// Reading compiled HTML help files (.chm) where the platform has no viewer for them; no wx here.
namespace chm {

/// What a help file's #SYSTEM file names: its contents file, index, first page and title.
struct SystemInfo
{
    std::string contentsFile;
    std::string indexFile;
    std::string defaultTopic;
    std::string title;
};

/// Reads the entries of a #SYSTEM file; missing entries stay empty.
SystemInfo parseSystemFile(const std::vector<unsigned char>& data);

/// A stored name ("/pages/a.html") as a path relative to the unpack folder ("pages/a.html"),
/// or empty when it is not a plain path below the root ("..", empty parts, backslashes).
std::string safeRelativeName(const std::string& storedName);

/// The names of the files stored in a help file ("/index.html", "/#SYSTEM", ...);
/// empty when it cannot be read.
std::vector<std::string> listFiles(const std::string& chmFile);

/// Unpacks every stored file into folder (names without their leading '/');
/// names that would leave the folder are skipped. False when the help file cannot be read.
bool extractAll(const std::string& chmFile, const std::string& folder);

}
