#pragma once

#include <string>

namespace htmltext {

/// The text with &, <, > and " written as character entities, so it stays text in a document.
std::string escapeHtml(const std::string& text);

}
