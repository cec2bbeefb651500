#pragma once

#include <string>
#include <vector>

namespace griddoc {

/// The HTML table document of a grid: a grey header row of the labels, then the rows of cells,
/// every other row shaded from the first. Empty labels and cells are written as "&nbsp".
/// Each row of cells holds one text per label.
std::string buildDocument(const std::vector<std::string>& labels,
                          const std::vector<std::vector<std::string>>& rows);

}
