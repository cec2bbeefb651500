/*
 * Builds a complete HTML page as one string, appended in document order. The labels fix the width
 * of the table, and both labels and cells pass through one helper that either escapes the text or
 * fills an empty cell.
 */
#include "domain/griddoc.h"

#include "domain/htmltext.h"

namespace griddoc {

namespace {

// Printed tables keep empty cells drawn with their borders and shading.
std::string cellText(const std::string& text)
{
    return text.empty() ? std::string("&nbsp") : htmltext::escapeHtml(text);
}

}

std::string buildDocument(const std::vector<std::string>& labels,
                          const std::vector<std::vector<std::string>>& rows)
{
    std::string html;
    html += htmltext::documentStart;
    html += "<body>\n";
    html += "<center>\n";
    html += "<table border=\"0\" width=\"100%\">\n";
    html += "<tr bgcolor=\"#C0C0C0\">\n";
    for (const auto& label : labels)
        html += "<th align=\"center\" valign=\"bottom\">" + cellText(label) + "</th>\n";
    html += "</tr>\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        html += r % 2 == 0 ? "<tr bgcolor=\"#D2D2D2\">\n" : "<tr>\n";
        for (size_t c = 0; c < labels.size(); ++c) {
            const std::string empty;
            // A row shorter than the labels is padded with empty cells, and texts past the last
            // label are ignored. Both choices are existing strings, so the reference binds without
            // copying the cell.
            const std::string& cell = c < rows[r].size() ? rows[r][c] : empty;
            html += "<td align=\"center\" valign=\"center\">" + cellText(cell) + "</td>\n";
        }
        html += "</tr>\n";
    }
    html += "</table>\n";
    html += "</center>\n";
    html += "</body>\n";
    html += "</html>\n";
    return html;
}

}
