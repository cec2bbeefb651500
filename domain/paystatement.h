#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace paystatement {

/// The HTML pay statement of one payroll result row (ID, name, department, days, hours, overtime
/// hours, holiday hours, overtime pay, regular pay, holiday pay, total pay), with the regular and
/// overtime rates as typed and the holiday overtime answer ("Yes" or "No"). Every text is escaped;
/// missing cells print as empty.
std::string statement(const std::vector<std::string>& row, const std::string& regRate, const std::string& otRate,
                      const std::string& otHoli);

/// base + "_" + the ID + ".html", with every character of the ID that is a path separator or not
/// allowed in a file name on Windows or POSIX (/ \ : * ? " < > | and control characters), and each
/// dot of an ID that is only "." or "..", written as "_". An empty ID stays empty.
std::string statementFileName(const std::string& base, const std::string& id);

/// The chosen path without a final ".html" (in any letter case); any other path whole.
std::string statementBase(const std::string& chosenPath);

/// The longest file name, in bytes, that can be made in the folder: what the system says for it, or 255
/// where it cannot tell.
std::size_t fileNameLimit(const std::string& folder);

/// Bytes of the last part of a path, the file's own name.
std::size_t fileNameBytes(const std::string& path);

}
