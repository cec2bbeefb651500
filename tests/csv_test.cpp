/*
 * Tests CSV reading, tokenizing and writing, and the store's CSV export, with googletest. Reading
 * and writing are checked against tables of inputs and expected results, each case in a fresh
 * TempDir with relative file names. Round trips then pass the same awkward staff rows from writer
 * to reader, and to and from Python's csv module, so a mistake shared by writer and reader still
 * shows. The export tests use the bytes CSV::write gives for the whole result as their reference.
 * Reading prints a trace to standard output, so reads that yield records run inside a capture.
 */
#include "domain/CSV.h"
#include "store/db.h"
#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

// Binary mode keeps CR LF and LF exactly as the case spells them; text mode would translate line
// ends on some platforms. The file is closed when the function returns, so a reader opened next
// sees every byte, and earlier content is replaced.
void writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// Reads the raw bytes, line ends untouched. A file that cannot be opened gives an empty string,
// the same as an empty file.
std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Brackets make empty values and embedded commas visible in a failure message: the cells "a,b" and
// "" come out as [a,b][].
std::string show(const Cells& cells)
{
    std::string all;
    for (const auto& c : cells)
        all += "[" + c + "]";
    return all;
}

// One input file and the state the CSV object must have after reading all of it. The flat list
// loses the record borders, so the last two fields describe only the layout of the last record.
struct ReadCase
{
    const char* what;
    std::string content;
    Cells cells;
    // Follows from the delimiters of a record: two give 0, none gives 1, one gives 2. Three leave
    // the code as it was, and it starts at -1.
    int fileType;
    // Delimiters outside quotes in the last record, blank lines included: "a,b,c" in quotes counts
    // 0, and a blank last line resets the count to 0.
    int delimCount;
};

// The layout goes by delimiters and not by values. The line a,b, has two commas, so its code is 0
// although it adds only two cells. For "1,a" followed by "2,c,d,e" the first line sets code 2, the
// second has no code of its own, and the result is code 2 with 3 delimiters.
TEST(CsvRead, FilesSplitIntoOneFlatListWithTheLayoutOfTheLastRecord)
{
    const ReadCase cases[] = {
        {"a written staff line", "\"7\",\"Ann\",\"Stores\"\r\n", {"7", "Ann", "Stores"}, 0, 2},
        {"CR LF lines", "\"1\",\"Ann\",\"Stores\"\r\n\"2\",\"Bob\",\"Sales\"\r\n",
         {"1", "Ann", "Stores", "2", "Bob", "Sales"}, 0, 2},
        {"LF lines", "1,Ann,Stores\n2,Bob,Sales\n", {"1", "Ann", "Stores", "2", "Bob", "Sales"}, 0, 2},
        {"no line end after the last line", "1,Ann,Stores\n2,Bob,Sales",
         {"1", "Ann", "Stores", "2", "Bob", "Sales"}, 0, 2},
        {"a line ending in a comma", "a,b,\n", {"a", "b"}, 0, 2},
        {"an empty last value in quotes is kept", "\"7\",\"Ann\",\"\"\r\n", {"7", "Ann", ""}, 0, 2},
        {"an empty last line", "1,Ann,Stores\n2,Bob,Sales\n\n", {"1", "Ann", "Stores", "2", "Bob", "Sales"}, 1, 0},
        {"an empty line in the middle", "1\n\n2\r\n", {"1", "2"}, 1, 0},
        {"IDs", "7\r\n8\r\n", {"7", "8"}, 1, 0},
        {"holidays", "\"Christmas\",\"12-25\"\r\nNew Year,01-01\n", {"Christmas", "12-25", "New Year", "01-01"}, 2, 1},
        {"four values in the middle", "1,a,b\n2,c,d,e\n3,f,g\n",
         {"1", "a", "b", "2", "c", "d", "e", "3", "f", "g"}, 0, 2},
        {"four values last keep the code before", "1,a\n2,c,d,e\n", {"1", "a", "2", "c", "d", "e"}, 2, 3},
        {"only four values", "a,b,c,d\n", {"a", "b", "c", "d"}, -1, 3},
        {"empty file", "", {}, -1, 0},
        {"non-ASCII kept byte for byte", "\"9\",\"Zo\xc3\xab \xc3\x86r\xc3\xb8\",\"\xe5\xb1\xb1\"\r\n",
         {"9", "Zo\xc3\xab \xc3\x86r\xc3\xb8", "\xe5\xb1\xb1"}, 0, 2},
        {"CR outside quotes dropped", "a\rb,c\r\n", {"ab", "c"}, 2, 1},
        // Quoting.
        {"comma inside quotes", "\"Smith, John\",4\n", {"Smith, John", "4"}, 2, 1},
        {"commas inside quotes are not delimiters", "\"a,b,c\"\n", {"a,b,c"}, 1, 0},
        {"doubled quote", "\"Ann \"\"Nan\"\" Lee\",Sales\n", {"Ann \"Nan\" Lee", "Sales"}, 2, 1},
        {"only a quote", "\"\"\"\",x\n", {"\"", "x"}, 2, 1},
        {"empty quoted value in the middle", "\"1\",\"\",\"Stores\"\n", {"1", "", "Stores"}, 0, 2},
        {"quote inside an unquoted value dropped", "ab\"c,d\"\"e\n", {"abc", "de"}, 2, 1},
        {"text after a closing quote", "\"abc\"def,x\n", {"abcdef", "x"}, 2, 1},
        {"LF inside quotes", "\"a\nb\",c\nd,e\n", {"a\nb", "c", "d", "e"}, 2, 1},
        {"CR LF inside quotes", "\"1\",\"one\r\ntwo\",\"X\"\r\n\"2\",\"B\",\"Y\"\r\n",
         {"1", "one\r\ntwo", "X", "2", "B", "Y"}, 0, 2},
        {"record spanning three lines", "\"1\",\"a\n\nb\",\"c,d\"\n", {"1", "a\n\nb", "c,d"}, 0, 2},
        {"quote never closed: its line alone, the next read anew", "x,\"abc\ndef", {"x", "abc", "def"}, 1, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile("in.csv", c.content);
        // The constructor prints one number per record; the capture keeps that out of the test
        // log. It must be ended before the next round, since googletest allows one stdout capture
        // at a time.
        testing::internal::CaptureStdout();
        CSV csv("in.csv");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(csv.cells, c.cells) << c.what << ": " << show(csv.cells);
        EXPECT_EQ(csv.fileType, c.fileType) << c.what;
        EXPECT_EQ(csv.delimCount, c.delimCount) << c.what;
    }
}

// Covers the view that keeps records apart. Unlike the flat list, it keeps the empty value after a
// trailing comma, so a,b, gives three values here, and it leaves out blank lines.
TEST(CsvRead, KeepsEachRecordApartWithItsLineAndEveryValue)
{
    struct Record
    {
        size_t line;
        Cells values;
        // Set when a quote finds no valid end: the record is then cut at its own line end and the
        // next line is read as a fresh record.
        bool unclosed = false;
        size_t lastLine = 0; // 0: the record's one line
    };
    struct Case
    {
        const char* what;
        std::string content;
        std::vector<Record> records;
    };
    const Case cases[] = {
        {"ragged rows stay apart", "R1,Ann,Stores\nR2,Ben\nR3,Cy,Ops,Extra\r\nR4,Di,Ops",
         {{1, {"R1", "Ann", "Stores"}}, {2, {"R2", "Ben"}}, {3, {"R3", "Cy", "Ops", "Extra"}}, {4, {"R4", "Di", "Ops"}}}},
        {"an empty last value is a value", "a,b,\n\"7\",\"Ann\",\"\"\n", {{1, {"a", "b", ""}}, {2, {"7", "Ann", ""}}}},
        {"blank lines are no records but count as lines", "\n1\r\n\r\n\n2\n\n", {{2, {"1"}}, {5, {"2"}}}},
        {"a record over three lines starts on its first", "\"1\",\"a\n\nb\",c\n2,d,e\n",
         {{1, {"1", "a\n\nb", "c"}, false, 3}, {4, {"2", "d", "e"}}}},
        {"empty values", ",\n\"\"\n", {{1, {"", ""}}, {2, {""}}}},
        {"an unclosed quote spoils only its own line", "1,a,b\n2,\"c,d\n3,e,f\n",
         {{1, {"1", "a", "b"}}, {2, {"2", "c,d"}, true}, {3, {"3", "e", "f"}}}},
        {"a stray quote does not pair with the opening quote of a later value",
         "2003,\"Ivy,Ops\n2004,Jo,Ops\n2005,\"Kai, Jr\",Ops\n",
         {{1, {"2003", "Ivy,Ops"}, true}, {2, {"2004", "Jo", "Ops"}}, {3, {"2005", "Kai, Jr", "Ops"}}}},
        {"a value over two lines ends at a quote before the line end", "1,\"a\nb\"\n2,c,d\n",
         {{1, {"1", "a\nb"}, false, 2}, {3, {"2", "c", "d"}}}},
        {"an unclosed quote on the last line", "1,a,b\n2,b,\"c", {{1, {"1", "a", "b"}}, {2, {"2", "b", "c"}, true}}},
        {"a spreadsheet's byte order mark is no part of the first value",
         "\xEF\xBB\xBF\"ID\",Name,Dept\r\n1,Ann,Stores\r\n\r\n", {{1, {"ID", "Name", "Dept"}}, {2, {"1", "Ann", "Stores"}}}},
        {"a byte order mark on a later line is text", "1\n\xEF\xBB\xBF" "2\n", {{1, {"1"}}, {2, {"\xEF\xBB\xBF" "2"}}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile("in.csv", c.content);
        testing::internal::CaptureStdout();
        CSV csv("in.csv");
        testing::internal::GetCapturedStdout();
        // Stops the test on a wrong count, because the loop below indexes both lists by the
        // expected size and a shorter csv.records would be read out of range.
        ASSERT_EQ(csv.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(csv.records[i].line, c.records[i].line) << i;
            EXPECT_EQ(csv.records[i].values, c.records[i].values) << i << ": " << show(csv.records[i].values);
            EXPECT_EQ(csv.records[i].unclosedQuote, c.records[i].unclosed) << i;
            EXPECT_EQ(csv.records[i].lastLine, c.records[i].lastLine ? c.records[i].lastLine : c.records[i].line) << i;
        }
    }
}

TEST(CsvRead, TracesTheDelimiterCountOfEveryRecord)
{
    TempDir dir;
    // Four records in five physical lines: two commas, then one after a value that spans two
    // lines, then a blank line, then three commas. The blank line prints 0 and the spanning record
    // prints once.
    writeFile("in.csv", "1,a,b\r\n\"x\ny\",z\n\n4,5,6,7");
    testing::internal::CaptureStdout();
    CSV csv("in.csv");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2\n1\n0\n3\n");
}

// The constructor reports the failure on standard error and leaves the object in its starting
// state. Code -1 with count 0 is also what an empty file gives, so only the message tells the two
// apart.
TEST(CsvRead, MissingFileIsReportedAndReadsNothing)
{
    TempDir dir;
    testing::internal::CaptureStderr();
    CSV csv("nope.csv");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open model configuration file 'nope.csv'.\n");
    EXPECT_TRUE(csv.cells.empty());
    EXPECT_EQ(csv.fileType, -1);
    EXPECT_EQ(csv.delimCount, 0);
}

TEST(CsvRead, ReadErrorIsReported)
{
    // A folder opens like a file here but every read of it fails.
    TempDir dir;
    std::filesystem::create_directory("folder.csv");
    testing::internal::CaptureStderr();
    CSV csv("folder.csv");
    // Fetched before the possible skip, which returns from the test at once and would leave the
    // capture open for whatever runs next.
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 can match only at the start, so this is a prefix test. Where opening a
    // folder already fails, the read error cannot be provoked this way.
    if (err.rfind("Failed to open", 0) == 0)
        GTEST_SKIP() << "this platform refuses to open a folder";
    EXPECT_EQ(err, "Error while reading from the model configuration file 'folder.csv'.\n");
    EXPECT_TRUE(csv.cells.empty());
    EXPECT_EQ(csv.fileType, -1);
}

// Calls the tokenizer directly on one line, without a file. Cells are appended, the delimiter
// count is set anew, and the code changes only for counts that have one. A delimiter that is not
// exactly one character adds no cells and leaves count 0 with code 1.
TEST(CsvTokenizer, AppendsToWhatIsThereAndKeepsTheCodeForLongRecords)
{
    struct Case
    {
        const char* what;
        std::string line, delimiter;
        Cells cells;
        int fileType, delimCount;
    };
    const Case cases[] = {
        {"three values", "x,y,z", ",", {"old", "x", "y", "z"}, 0, 2},
        {"four values", "w,x,y,z", ",", {"old", "w", "x", "y", "z"}, 2, 3},
        {"other delimiter", "x;\"y;z\"", ";", {"old", "x", "y;z"}, 2, 1},
        {"empty delimiter splits nothing", "x,y", "", {"old"}, 1, 0},
        {"long delimiter splits nothing", "x,y", ",,", {"old"}, 1, 0},
    };
    for (const auto& c : cases) {
        CSV csv;
        csv.cells = {"old"};
        // A starting code that differs from the default -1 shows what is kept: four values leave
        // the 2 standing, while three values replace it with 0.
        csv.fileType = 2;
        testing::internal::CaptureStdout();
        csv.stringTokenizer(c.line, c.delimiter, '"');
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(csv.cells, c.cells) << c.what;
        EXPECT_EQ(csv.fileType, c.fileType) << c.what;
        EXPECT_EQ(csv.delimCount, c.delimCount) << c.what;
    }
}

// Widths 3, 6 and 11 produce output. Any other width tested gives an empty result and still
// returns true, so success does not mean that something was written.
TEST(CsvWrite, QuotedRecordsOfTheKnownWidthsWithCrLf)
{
    // Two full records of six and one value over; the incomplete third record must be dropped, not
    // padded.
    const Cells thirteen = {"1", "a", "b", "c", "d", "e", "2", "f", "g", "h", "i", "j", "leftover"};
    Cells eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(std::to_string(i));
    struct Case
    {
        const char* what;
        Cells cells;
        int columns;
        std::string expected;
    };
    const Case cases[] = {
        {"staff", {"7", "Ann", "Stores"}, 3, "\"7\",\"Ann\",\"Stores\"\r\n"},
        {"open records, last group incomplete", thirteen, 6,
         "\"1\",\"a\",\"b\",\"c\",\"d\",\"e\"\r\n\"2\",\"f\",\"g\",\"h\",\"i\",\"j\"\r\n"},
        {"payroll", eleven, 11, "\"0\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\"\r\n"},
        {"unknown width", {"1", "2", "3", "4"}, 4, ""},
        {"no width", {"1", "2", "3"}, 0, ""},
        {"empty list", {}, 3, ""},
        {"quotes doubled, commas and line ends kept", {"Smith, John", "Ann \"Nan\" Lee", "a\r\nb"}, 3,
         "\"Smith, John\",\"Ann \"\"Nan\"\" Lee\",\"a\r\nb\"\r\n"},
        {"empty values", {"", "", ""}, 3, "\"\",\"\",\"\"\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // The old text is longer than several of the expected results, so appending or overwriting
        // without truncating would show in the comparison.
        writeFile("out.csv", "old content that must go\r\n");
        CSV csv;
        EXPECT_TRUE(csv.write("out.csv", c.cells, c.columns)) << c.what;
        EXPECT_EQ(readFile("out.csv"), c.expected) << c.what;
        // The stream overload must give the same bytes as the file overload, including CR LF line
        // ends.
        std::ostringstream stream;
        EXPECT_TRUE(csv.write(stream, c.cells, c.columns)) << c.what;
        EXPECT_EQ(stream.str(), c.expected) << c.what << ", onto a stream";
    }
}

// Three ways to fail: the parent folder is missing, the name belongs to a folder, and the device
// takes no data.
TEST(CsvWrite, ReportsAFileThatCannotBeWritten)
{
    TempDir dir;
    CSV csv;
    EXPECT_FALSE(csv.write((dir.path() / "no-folder" / "out.csv").string(), {"7", "Ann", "Stores"}, 3));
    std::filesystem::create_directory("taken");
    EXPECT_FALSE(csv.write("taken", {"7", "Ann", "Stores"}, 3));
    // So short a record may sit in a buffer after a successful open, so the error can surface as
    // late as the flush or close. The device does not exist on every platform, hence the check.
    if (std::filesystem::exists("/dev/full")) { // opens, but every write fails
        EXPECT_FALSE(csv.write("/dev/full", {"7", "Ann", "Stores"}, 3));
    }
}

// Staff whose names broke the old quoting, plus non-ASCII text and a line end inside a value.
const std::vector<Cells> awkwardStaff = {
    {"7", "Smith, John", "Stores"},
    {"8", "Ann \"Nan\" Lee", "Sales, North"},
    {"9", "Zo\xc3\xab \xc3\x86r\xc3\xb8 \xc5\x81ukasz \xe5\xb1\xb1\xe7\x94\xb0", "Lager"},
    {"10", "Two\r\nlines", "\"Q\""},
    {"11", "", "Yard"},
    {"12", ",", "\"\""},
    {"13", "Ann", ""},
    {"14", "Bo", "Yard"},
};

// Joins the rows into the single list that CSV::write takes and CSV::cells returns. Row borders
// are lost, so the width has to be passed along separately.
Cells flat(const std::vector<Cells>& rows)
{
    Cells all;
    for (const auto& r : rows)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

std::string hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because bytes such as 0xc3 are negative where char is signed and the shift would
    // then give a negative index. The letter Z, 0x5a, becomes "5a", the same lower-case form as
    // Python's hex().
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

/// Rows as lines of hex-encoded fields: a form both sides write without any quoting question.
std::string hexLines(const std::vector<Cells>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        // An empty field still gets its separator: the row 11, empty, Yard becomes "3131
        // 59617264" with two spaces. Splitting on a single space therefore brings back the right
        // number of fields.
        for (size_t i = 0; i < row.size(); ++i)
            out += (i ? " " : "") + hex(row[i]);
        out += "\n";
    }
    return out;
}

// Succeeds only if the shell finds python3 and it exits with 0. The script does nothing and its
// output is discarded.
bool havePython()
{
    return std::system("python3 -c pass > /dev/null 2>&1") == 0;
}

// Puts script.py into the current folder, so callers create their TempDir first. The shell splits
// args into words at the spaces, and a result of 0 means the script ran to its end without an
// error.
int python(const std::string& script, const std::string& args)
{
    writeFile("script.py", script);
    return std::system(("python3 script.py " + args).c_str());
}

// Staff rows have three values, so the reader must also arrive at code 0.
TEST(CsvRoundTrip, WrittenFileReadsBackTheSame)
{
    TempDir dir;
    CSV writer;
    ASSERT_TRUE(writer.write("staff.csv", flat(awkwardStaff), 3));
    testing::internal::CaptureStdout();
    CSV reader("staff.csv");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(reader.cells, flat(awkwardStaff)) << show(reader.cells);
    EXPECT_EQ(reader.fileType, 0);
}

TEST(CsvRoundTrip, PythonReadsWhatIsWritten)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    CSV writer;
    ASSERT_TRUE(writer.write("staff.csv", flat(awkwardStaff), 3));
    // newline='' hands line ends to the csv module untouched; otherwise the CR LF inside
    // "Two\r\nlines" would be turned into LF. Writing the values back as hex keeps quoting out of
    // the comparison.
    const char* script = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f, open(sys.argv[2], 'w') as out:
    for row in csv.reader(f):
        out.write(' '.join(v.encode('utf-8').hex() for v in row) + '\n')
)";
    ASSERT_EQ(python(script, "staff.csv rows.txt"), 0);
    EXPECT_EQ(readFile("rows.txt"), hexLines(awkwardStaff));
}

TEST(CsvRoundTrip, WhatPythonWritesReadsTheSame)
{
    if (!havePython())
        GTEST_SKIP() << "python3 is not installed";
    // The line end arrives as the word CRLF or LF and is turned into real characters here, with
    // newline='' keeping Python from translating them again. The last field of each line still
    // carries its line end, which bytes.fromhex skips as whitespace.
    const char* script = R"(import csv, sys
quoting = {'minimal': csv.QUOTE_MINIMAL, 'all': csv.QUOTE_ALL}[sys.argv[3]]
with open(sys.argv[1]) as f, open(sys.argv[2], 'w', newline='', encoding='utf-8') as out:
    w = csv.writer(out, quoting=quoting, lineterminator=sys.argv[4].replace('CR', '\r').replace('LF', '\n'))
    for line in f:
        w.writerow([bytes.fromhex(v).decode('utf-8') for v in line.split(' ')])
)";
    // Minimal quoting writes an empty last field as a bare trailing comma, which reads as no value at all
    // (a line ending in a comma adds none); only a quoted "" keeps it.
    std::vector<Cells> minimalRows;
    // Only row 13 is dropped. Row 11 stays, as its empty value is in the middle, where the next
    // comma preserves it.
    for (const auto& row : awkwardStaff)
        if (!row.back().empty())
            minimalRows.push_back(row);
    const char* dialects[][2] = {{"minimal", "CRLF"}, {"all", "CRLF"}, {"minimal", "LF"}};
    for (const auto& d : dialects) {
        TempDir dir;
        const std::vector<Cells>& rows = std::string(d[0]) == "all" ? awkwardStaff : minimalRows;
        writeFile("rows.txt", hexLines(rows));
        ASSERT_EQ(python(script, std::string("rows.txt staff.csv ") + d[0] + " " + d[1]), 0);
        testing::internal::CaptureStdout();
        CSV reader("staff.csv");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(reader.cells, flat(rows)) << d[0] << " " << d[1] << ": " << show(reader.cells);
        EXPECT_EQ(reader.fileType, 0) << d[0] << " " << d[1];
    }
}

/// Files whose names an export writes under before they take their own (none may stay behind).
std::vector<std::string> hiddenFiles(const std::filesystem::path& folder)
{
    // directory_iterator leaves out the entries . and .. itself, so a name starting with a dot is
    // a real leftover.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().front() == '.')
            found.push_back(entry.path().filename().string());
    return found;
}

/// A store holding the awkward staff, their open records, and history enough to fill many write pieces.
class CsvExport : public StoreTest
{
protected:
    // The base set-up has to come first: this class creates no tables, it only fills them.
    void SetUp() override
    {
        StoreTest::SetUp();
        for (const auto& row : awkwardStaff) {
            sql("insert into staff values (?, ?, ?)", row);
            sql("insert into time_io values (?, ?, '08:00:00', '', '', ?)", {row[0], row[1], row[2]});
        }
        // The recursion yields i from 0 to 2999, so 3000 rows with IDs 7 to 13. Each note holds
        // quotes and a comma, so quoting is exercised throughout the long output.
        sql("with recursive n(i) as (select 0 union all select i + 1 from n where i < 2999)"
            " insert into logs_time_io select 7 + i % 7, '2026-03-02', '08:00:00', '2026-03-02', '16:00:00',"
            " 'note \"' || i || '\", row' from n");
    }

    /// What the console wrote before: the whole result in memory, then CSV::write.
    static std::string writtenAtOnce(const std::string& statement, int columns)
    {
        // A separate connection object, so the result list filled here does not touch the one
        // whose export is being tested.
        SQLiteDB db("staff.db");
        // EXPECT and not ASSERT, since googletest's ASSERT macros return without a value and
        // cannot be used in a function that returns a string.
        EXPECT_EQ(db.exe(statement), 0) << statement;
        CSV().write("reference.csv", db.results, columns);
        return readFile("reference.csv");
    }
};

TEST_F(CsvExport, GivesTheBytesOfTheWholeResultWrittenAtOnce)
{
    // The widths need not match the tables. The eight staff rows give 24 values: four records of
    // six, or two records of eleven with two values left out. The 48 values of time_io give 16
    // records of three.
    const struct
    {
        const char* statement;
        int columns;
    } cases[] = {
        {"select * from staff", 3},
        {"select * from time_io", 6},
        {"select * from logs_time_io", 6},
        {"select * from staff", 6},        // rows carry over into the next record
        {"select * from time_io", 3},      // a row makes two records
        {"select * from staff", 11},       // the incomplete last record is left out
        {"select * from staff", 4},        // an unknown width: an empty file
        {"select * from holi", 3},         // an empty table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + ", " + std::to_string(c.columns) + " columns");
        const std::string expected = writtenAtOnce(c.statement, c.columns);
        // The temporary stream is closed at the end of this statement, so the old content is on
        // disk before the export starts.
        std::ofstream("out.csv") << "old content that is replaced";
        SQLiteDB db("staff.db");
        // A marker value: an export that collected its rows in results would overwrite or extend
        // it.
        db.results = {"kept"};
        EXPECT_TRUE(db.exportCsv(c.statement, "out.csv", c.columns));
        EXPECT_EQ(db.resultCode, 0);
        EXPECT_EQ(readFile("out.csv"), expected);
        EXPECT_EQ(db.results, Cells{"kept"}) << "the result grid is not the export's";
        EXPECT_EQ(hiddenFiles("."), std::vector<std::string>{});
    }
    // Guards the test data. A row takes at least 71 bytes, so 3000 rows come to over 213,000; with
    // a much smaller history the comparison above would no longer cover output in several pieces.
    EXPECT_GT(writtenAtOnce("select * from logs_time_io", 6).size(), 64u * 1024u) << "the history is written in more than one piece";
}

// exportTable chooses statement and width from the enum value alone; both are spelled out here so
// that a wrong pairing shows up as different bytes.
TEST_F(CsvExport, EachTableOfExportListIsWrittenWholeInItsOwnWidth)
{
    const struct
    {
        SQLiteDB::Table table;
        const char* statement;
        int columns;
    } cases[] = {
        {SQLiteDB::Table::staff, "select * from staff", 3},
        {SQLiteDB::Table::timeIO, "select * from time_io", 6},
        {SQLiteDB::Table::logsTimeIO, "select * from logs_time_io", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        SQLiteDB db("staff.db");
        EXPECT_TRUE(db.exportTable(c.table, "out.csv"));
        EXPECT_EQ(readFile("out.csv"), writtenAtOnce(c.statement, c.columns));
    }
}

// A failing store returns false with a nonzero resultCode and must not touch the target, unlike an
// unknown width, which succeeds and empties it.
TEST_F(CsvExport, AStoreThatCannotBeReadWritesNothingAndLeavesTheOldFile)
{
    const struct
    {
        const char* what;
        const char* store;
        const char* statement;
    } cases[] = {
        {"no store", "none.db", "select * from staff"},
        {"a statement the store refuses", "staff.db", "select * from no_such_table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream("out.csv") << "old";
        SQLiteDB db(c.store);
        EXPECT_FALSE(db.exportCsv(c.statement, "out.csv", 3));
        EXPECT_NE(db.resultCode, 0);
        EXPECT_EQ(readFile("out.csv"), "old");
        // SQLite by default creates a missing database file on opening, so this checks that
        // exporting from an absent store does not leave an empty one behind.
        EXPECT_FALSE(std::filesystem::exists("none.db"));
        EXPECT_EQ(hiddenFiles("."), std::vector<std::string>{});
    }
}

// The counterpart of the store failure: false together with resultCode 0 tells the caller that the
// query went well and the trouble lies with the file.
TEST_F(CsvExport, AFileThatCannotBeWrittenIsNotAStoreFailure)
{
    std::filesystem::create_directory("taken.csv");
    for (const std::string name : {"taken.csv", "no-folder/out.csv"}) {
        SCOPED_TRACE(name);
        SQLiteDB db("staff.db");
        EXPECT_FALSE(db.exportCsv("select * from staff", name, 3));
        EXPECT_EQ(db.resultCode, 0);
        // An export that puts its finished file in place of the target must not remove a folder of
        // that name.
        EXPECT_TRUE(std::filesystem::is_directory("taken.csv"));
        EXPECT_EQ(hiddenFiles("."), std::vector<std::string>{});
    }
}

}
