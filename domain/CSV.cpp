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

    const std::string delimiter = ",";
    const char quote = '"';
    std::string line;
    std::string record;
    Scan state;
    bool continued = false;
    std::size_t lineNumber = 0;
    std::size_t firstLine = 0;
    const auto finish = [&] {
        stringTokenizer(record, delimiter, quote);
        if (state.values.empty() && !state.started)
            return; // a blank line
        Record kept{firstLine, std::move(state.values), state.inQuotes};
        kept.values.push_back(std::move(state.current));
        records.push_back(std::move(kept));
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // A quoted value may hold line ends: the record goes on until its quotes are closed.
        if (continued) {
            record += '\n';
            scan("\n", delimiter[0], quote, state);
            record += line;
        } else {
            record = line;
            state = Scan();
            firstLine = lineNumber;
        }
        scan(line, delimiter[0], quote, state);
        continued = state.inQuotes && !in.eof();
        if (!continued)
            finish();
    }
    if (in.bad()) {
        std::cerr << "Error while reading from the model configuration file '" << fileName << "'." << std::endl;
        return;
    }
    // An unclosed quote runs to the end of the file: what was read still counts as a record.
    if (continued)
        finish();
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
