#pragma once

#include <string>

namespace htmltext {

/// The text with &, <, > and " written as character entities, so it stays text in a document.
std::string escapeHtml(const std::string& text);

/// The opening of every document the programs write: the texts are UTF-8, and a browser must be told so.
inline constexpr const char* documentStart = "<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n";

}
