#pragma once

#include <string>

namespace store {

/// The statement with SQLite's placeholders (? and ?N) written as the server's ($N), outside quotes and
/// comments; a bare ? takes the number after the highest so far, as SQLite numbers it. parameters gets
/// the highest number used.
std::string serverPlaceholders(const std::string& sql, int& parameters);

/// The text with each %XX escape of a URI turned into its byte.
std::string percentDecoded(const std::string& text);

/// The message with every form of the password that the URI holds (in its user part or as a password
/// parameter, as written or decoded) blotted out.
std::string withoutPassword(std::string message, const std::string& uri);

}
