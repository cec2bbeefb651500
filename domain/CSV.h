#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

/// Reads a CSV file into one flat list of values and writes flat lists as fully quoted records.
/// Quoting follows RFC 4180: a quoted value keeps its commas, CR and LF, and "" stands for one quote.
class CSV
{
public:
    /// fileType values: the layout of the last record read, by the number of values it holds.
    static constexpr int noLayout = -1;     // no record read
    static constexpr int staffLayout = 0;   // three values: ID, name and department
    static constexpr int idLayout = 1;      // one value: an ID
    static constexpr int holidayLayout = 2; // two values: name and MM-DD date

    /// The record widths write knows: a staff row, an open record or history row, a payroll row.
    static constexpr int staffColumns = 3;
    static constexpr int recordColumns = 6;
    static constexpr int payrollColumns = 11;

    /// Delimiters outside quotes on the record split last; 0 before any.
    int delimCount = 0;
    /// Layout of the last record read: 1 for one value, 2 for two, 0 for three; -1 before any record.
    int fileType = noLayout;
    /// Every value read, record after record.
    std::vector<std::string> cells;

    /// One record of a file read, with its values kept apart from the other records'.
    struct Record
    {
        std::size_t line = 0;            // the line it starts on, counted from 1
        std::vector<std::string> values; // an empty last value too, which cells leaves out
        bool unclosedQuote = false;      // a quote on its line is never closed: the record is that line alone
        std::size_t lastLine = 0;        // the line it ends on: later than line when a quoted value holds line ends
    };
    /// Every record of the file read, blank lines left out, so that an importer can check each one.
    std::vector<Record> records;

    CSV();
    explicit CSV(std::string fileName);

    /// Splits one record, appends its values to cells, and updates delimCount and fileType.
    void stringTokenizer(std::string line, std::string delimiter, char quote);

    /// Writes the list as CR LF records of 3, 6 or 11 quoted values (any other count: an empty file).
    /// False when the file cannot be created or written.
    bool write(std::string fileName, std::vector<std::string> cells, int columns);
    /// The same records onto a stream that is already open; false when the stream fails.
    bool write(std::ostream& out, const std::vector<std::string>& cells, int columns);

    /// True for the record widths write knows (3, 6 and 11); any other gives an empty file.
    static bool isKnownLayout(int columns);
    /// Appends one record as write writes it: every value quoted, quotes doubled, CR LF at the end.
    static void appendRecord(std::string& text, const std::string_view* values, std::size_t count);
    /// The names of the columns of a record width write knows, for a file that begins with a header row.
    static std::vector<std::string> headerRow(int columns);

private:
    /// Splits the lines of a file into records; a line end inside quotes continues the record.
    void walkLines(const std::vector<std::string>& lines);
};
