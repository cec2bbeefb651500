#pragma once

#include <wx/string.h>

#include <string>

/// The store keeps UTF-8; windows show wxString.
inline std::string toStore(const wxString& text)
{
    return text.utf8_string();
}

inline wxString fromStore(const std::string& text)
{
    return wxString::FromUTF8(text);
}
