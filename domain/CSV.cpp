#include "domain/CSV.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <utility>

namespace {

/// What splitting a piece of text leaves behind; carried from one physical line to the next.
struct Scan
{
    std::vector<std::string> values;
    std::string current;
    int delimiters = 0;
    bool inQuotes = false;
    bool started = false; // the current value has text or has been quoted
    bool watchClose = false; // note how the next closing quote stands
    bool closedClean = true; // that quote was followed by a delimiter or the line's end
};

/// Walks text with RFC 4180 quoting: a quote opens a quoted value only at the start of a value;
/// inside it delimiters, CR and LF are kept and a doubled quote is one quote. Outside quotes a CR
/// and a stray quote are dropped.
void scan(const std::string& text, char delimiter, char quote, Scan& s)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (s.inQuotes) {
            if (c != quote) {
                s.current += c;
            } else if (i + 1 < text.size() && text[i + 1] == quote) {
                s.current += quote;
                ++i;
            } else {
                s.inQuotes = false;
                if (s.watchClose) {
                    s.watchClose = false;
                    s.closedClean = i + 1 == text.size() || text[i + 1] == delimiter || text[i + 1] == '\r';
                }
            }
        } else if (c == delimiter) {
            ++s.delimiters;
            s.values.push_back(std::move(s.current));
            s.current.clear();
            s.started = false;
        } else if (c == quote) {
            if (!s.started)
                s.inQuotes = s.started = true;
        } else if (c != '\r') {
            s.current += c;
            s.started = true;
        }
    }
}

}

CSV::CSV() = default;

CSV::CSV(std::string fileName)
{
    // Binary: line ends are handled here, the same on every platform.
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        std::cerr << "Failed to open model configuration file '" << fileName << "'." << std::endl;
        return;
    }

    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::move(line));
    const bool readError = in.bad();
    // A spreadsheet starts its UTF-8 files with a byte order mark, which is no part of the first value.
    const std::string bom = "\xEF\xBB\xBF";
    if (!lines.empty() && lines.front().compare(0, bom.size(), bom) == 0)
        lines.front().erase(0, bom.size());
    walkLines(lines);
    if (readError)
        std::cerr << "Error while reading from the model configuration file '" << fileName << "'." << std::endl;
}

void CSV::walkLines(const std::vector<std::string>& lines)
{
    const std::string delimiter = ",";
    const char quote = '"';
    for (std::size_t first = 0; first < lines.size();) {
        // A quoted value may hold line ends: the record goes on until its quotes are closed.
        Scan state;
        std::string record = lines[first];
        scan(record, delimiter[0], quote, state);
        std::size_t last = first;
        while (state.inQuotes && last + 1 < lines.size()) {
            ++last;
            scan("\n", delimiter[0], quote, state);
            state.watchClose = true;
            scan(lines[last], delimiter[0], quote, state);
            record += '\n' + lines[last];
        }
        // A value over several lines ends with a quote before a delimiter or a line end; a quote met in the
        // middle of a later line is the opening quote of another value, not the end of this one.
        const bool unclosed = state.inQuotes || !state.closedClean;
        if (unclosed && last > first) {
            // A quote never closed spoils its own line only: the lines after it are records of their own.
            last = first;
            record = lines[first];
            state = Scan();
            scan(record, delimiter[0], quote, state);
        }
        stringTokenizer(record, delimiter, quote);
        if (!state.values.empty() || state.started) {
            Record kept{first + 1, std::move(state.values), unclosed, last + 1};
            kept.values.push_back(std::move(state.current));
            records.push_back(std::move(kept));
        }
        first = last + 1;
    }
}

void CSV::stringTokenizer(std::string line, std::string delimiter, char quote)
{
    delimCount = 0;
    Scan s;
    if (delimiter.size() == 1) {
        scan(line, delimiter[0], quote, s);
        delimCount = s.delimiters;
    }
    for (auto& value : s.values)
        cells.push_back(std::move(value));
    // A record ending in a delimiter, or an empty line, adds no empty value at its end; a value
    // written as "" does, or a row whose last field is empty would shift every row after it.
    if (s.started)
        cells.push_back(std::move(s.current));

    // One line per record; flushed with the stream, not per line, so a long list reads quickly.
    std::cout << delimCount << '\n';

    switch (delimCount) {
    case 0:
        fileType = idLayout;
        break;
    case 1:
        fileType = holidayLayout;
        break;
    case 2:
        fileType = staffLayout;
        break;
    default:
        break;
    }
}

bool CSV::write(std::string fileName, std::vector<std::string> cells, int columns)
{
    // Binary, with CR LF written out: the same bytes on every platform.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return false;
    write(out, cells, columns);
    out.close();
    return !out.fail();
}

bool CSV::write(std::ostream& out, const std::vector<std::string>& cells, int columns)
{
    if (isKnownLayout(columns)) {
        const size_t width = static_cast<size_t>(columns);
        std::vector<std::string_view> record(width);
        std::string text;
        for (size_t row = 0; row + width <= cells.size(); row += width) {
            for (size_t c = 0; c < width; ++c)
                record[c] = cells[row + c];
            appendRecord(text, record.data(), width);
            // Written in pieces: a long list is not held twice in memory.
            if (text.size() >= 1 << 16) {
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                text.clear();
            }
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    out.flush();
    return !out.fail();
}

bool CSV::isKnownLayout(int columns)
{
    return columns == staffColumns || columns == recordColumns || columns == payrollColumns;
}

void CSV::appendRecord(std::string& text, const std::string_view* values, std::size_t count)
{
    for (size_t c = 0; c < count; ++c) {
        if (c > 0)
            text += ',';
        text += '"';
        std::string_view rest = values[c];
        for (size_t quote = rest.find('"'); quote != std::string_view::npos; quote = rest.find('"')) {
            text.append(rest.data(), quote + 1);
            text += '"';
            rest.remove_prefix(quote + 1);
        }
        text.append(rest.data(), rest.size());
        text += '"';
    }
    text += "\r\n";
}

std::vector<std::string> CSV::headerRow(int columns)
{
    switch (columns) {
    case staffColumns:
        return {"ID", "Name", "Dept"};
    case recordColumns:
        return {"ID", "Date In", "Time In", "Date Out", "Time Out", "Remarks"};
    case payrollColumns:
        return {"ID",     "Name",        "Dept",        "Days",        "Hours",    "OT Hrs",
                "Holiday Hrs", "OT Pay", "Regular Pay", "Holiday Pay", "Total Pay"};
    default:
        return {};
    }
}
