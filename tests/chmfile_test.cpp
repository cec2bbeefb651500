// The help files as built, and reading a help file's stored names and #SYSTEM file, without a display.
#include "help/chmfile.h"

#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// A help file the build stages in the run folder, with what it must hold.
struct BuiltHelp
{
    const char* stem; // file name without ".chm"; also the name of its contents and index files
    const char* title;
    std::vector<const char*> pages;
};

// Each row becomes one run of every HelpFile test. The page tests walk this list and not the help
// file, so a page left out here is not missed by them; its links are still followed, because that
// test goes through the unpacked files.
const BuiltHelp kBuiltHelps[] = {
    {"ostrel", "Ostrel Help", {"index.html", "punching.html", "logs.html", "system.html", "policy.html"}},
    {"ostrel_admin",
     "Ostrel Admin Help",
     {"index.html", "staff.html", "files.html", "maintenance.html", "payroll.html", "holidays.html", "policy.html",
      "password.html"}},
};

// Binary mode keeps zero bytes and line ends as stored, which the #SYSTEM and header tests depend
// on. A file that cannot be opened gives an empty string and no error, so a caller notices it
// through its own expectations.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<unsigned char> bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

/// One #SYSTEM entry: code word, length word, data.
std::string entry(unsigned code, const std::string& data)
{
    // Both words are written low byte first. For entry(2, "x.html") the result is 02 00 06 00
    // followed by the six letters. The length word has 16 bits, so data must stay below 65536
    // bytes or its length would wrap.
    std::string e;
    e += char(code & 0xff);
    e += char(code >> 8);
    e += char(data.size() & 0xff);
    e += char(data.size() >> 8);
    return e + data;
}

// The length is given because a string built from the literal alone would end at the first zero
// and hold one byte instead of four.
const std::string kVersion("\x03\x00\x00\x00", 4);

class HelpFile : public ::testing::TestWithParam<BuiltHelp>
{
protected:
    std::string file() const { return std::string(OSTREL_RUN_DIR) + "/" + GetParam().stem + ".chm"; }
    std::string stemFile(const char* ext) const { return std::string(GetParam().stem) + ext; }
};

// The stem becomes part of the test's name, and GoogleTest accepts only letters, digits and
// underscores there, without duplicates. A stem with a hyphen or a dot would not do.
INSTANTIATE_TEST_SUITE_P(Built, HelpFile, ::testing::ValuesIn(kBuiltHelps),
                         [](const auto& info) { return std::string(info.param.stem); });

TEST_P(HelpFile, ListsEveryPageWithContentsAndIndex)
{
    const auto names = chm::listFiles(file());
    // Stops here when nothing was listed, so an unreadable file gives one message instead of one
    // for each page.
    ASSERT_FALSE(names.empty()) << file() << " cannot be read";
    const std::set<std::string> stored(names.begin(), names.end());
    for (const char* page : GetParam().pages)
        EXPECT_TRUE(stored.count(std::string("/") + page)) << page;
    // The last name is spelled as a std::string because the elements of a braced list in a
    // range-for must all have the same type.
    for (const std::string& f : {"/" + stemFile(".hhc"), "/" + stemFile(".hhk"), std::string("/#SYSTEM")})
        EXPECT_TRUE(stored.count(f)) << f;
}

TEST_P(HelpFile, NamesItsContentsIndexAndFirstPage)
{
    TempDir dir;
    ASSERT_TRUE(chm::extractAll(file(), "."));
    // The archive stores the name as "/#SYSTEM"; unpacked below the current folder it has lost the
    // slash.
    const auto raw = readText("#SYSTEM");
    const chm::SystemInfo info = chm::parseSystemFile(bytes(raw));
    EXPECT_EQ(info.contentsFile, stemFile(".hhc"));
    EXPECT_EQ(info.indexFile, stemFile(".hhk"));
    EXPECT_EQ(info.defaultTopic, "index.html");
    EXPECT_EQ(info.title, GetParam().title);
}

TEST_P(HelpFile, EveryLinkLeadsToAStoredPage)
{
    TempDir dir;
    ASSERT_TRUE(chm::extractAll(file(), "."));
    // Group 1 is the page and group 2 an optional anchor: href="logs.html#top" yields logs.html.
    // The class leaves out the colon, so a web address with its scheme never matches, and a bare
    // "#top" has no page to check. The value= form covers the entries of the contents and index
    // files.
    const std::regex link(R"((?:href|value)="([^"#:]+\.html)(#[^"]*)?")", std::regex::icase);
    int links = 0;
    // The walk does not go into subfolders, and links are looked up from the current folder, so
    // pages are expected side by side at the top.
    for (const auto& item : fs::directory_iterator(".")) {
        const std::string name = item.path().filename().string();
        const std::string ext = item.path().extension().string();
        if (ext != ".html" && ext != ".hhc" && ext != ".hhk")
            continue;
        // The text needs a name of its own: the regex iterator keeps pointers into it, and a
        // temporary would be gone before the second match.
        const std::string text = readText(item.path());
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            ++links;
            EXPECT_TRUE(fs::exists((*it)[1].str())) << name << " links to missing " << (*it)[1].str();
        }
    }
    EXPECT_GT(links, 0) << "no links found: the pattern no longer matches the pages";
}

TEST_P(HelpFile, EveryPageIsInTheContents)
{
    TempDir dir;
    ASSERT_TRUE(chm::extractAll(file(), "."));
    // The search is for the exact text, such as value="logs.html". An entry that differs in case,
    // or that leads only to an anchor within the page, does not count.
    const std::string contents = readText(stemFile(".hhc"));
    for (const char* page : GetParam().pages)
        EXPECT_NE(contents.find(std::string("value=\"") + page + "\""), std::string::npos) << page;
}

TEST_P(HelpFile, HeaderGuidsAreNotDuplicated)
{
    const std::string head = readText(file()).substr(0, 0x38);
    // Must come before the reads below: substr throws when its start lies past the end. The two
    // 16-byte runs compared are 0x18 to 0x27 and 0x28 to 0x37, so 0x38 bytes are just enough.
    ASSERT_EQ(head.size(), 0x38u);
    EXPECT_EQ(head.substr(0, 4), "ITSF");
    EXPECT_NE(head.substr(0x18, 16), head.substr(0x28, 16));
    EXPECT_EQ(static_cast<unsigned char>(head[0x28]), 0x11);
}

TEST(SystemFile, ReadsItsEntriesWhateverTheirOrder)
{
    struct Case
    {
        const char* what;
        std::string data;
        // Filled by position: contents file, index file, first page, title, which are the entries
        // with codes 0, 1, 2 and 3. An entry that is absent leaves its field empty.
        chm::SystemInfo expected;
    };
    // Appending "\0" as a literal would add nothing, since a C string ends there; a one-character
    // string adds the real zero byte.
    const std::string nul(1, '\0');
    // An unknown code has to be stepped over by its length, or the entries after it would be lost.
    // In the cut-short case the last entry claims 0x40, or 64, bytes but two follow: it is
    // dropped, while the contents file read before it stays.
    const Case cases[] = {
        {"all four, in order",
         kVersion + entry(0, "a.hhc" + nul) + entry(1, "a.hhk" + nul) + entry(2, "start.html" + nul) +
             entry(3, "Title" + nul),
         {"a.hhc", "a.hhk", "start.html", "Title"}},
        {"other order, unknown codes between",
         kVersion + entry(9, "xyz") + entry(2, "p.htm" + nul) + entry(4, std::string(36, '\x01')) +
             entry(0, "c.hhc" + nul),
         {"c.hhc", "", "p.htm", ""}},
        {"no terminating zero", kVersion + entry(2, "x.html"), {"", "", "x.html", ""}},
        {"padding after the zero", kVersion + entry(3, "T" + nul + "junk"), {"", "", "", "T"}},
        {"last entry cut short", kVersion + entry(0, "c.hhc" + nul) + std::string{'\x02', '\x00', '\x40', '\x00', 'a', 'b'},
         {"c.hhc", "", "", ""}},
        {"only the version", kVersion, {"", "", "", ""}},
        {"empty", "", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const chm::SystemInfo info = chm::parseSystemFile(bytes(c.data));
        EXPECT_EQ(info.contentsFile, c.expected.contentsFile);
        EXPECT_EQ(info.indexFile, c.expected.indexFile);
        EXPECT_EQ(info.defaultTopic, c.expected.defaultTopic);
        EXPECT_EQ(info.title, c.expected.title);
    }
}

TEST(StoredNames, OnlyPlainPathsBelowTheRootAreUnpacked)
{
    struct Case
    {
        const char* stored;
        // Empty means the name is refused.
        const char* relative;
    };
    // A name is refused whole, never repaired: "/./index.html" does not become "index.html". The
    // backslash case matters on Windows, where "..\" climbs a folder just as "../" does.
    const Case cases[] = {
        {"/index.html", "index.html"},
        {"/#SYSTEM", "#SYSTEM"},
        {"/images/clock.png", "images/clock.png"},
        {"/../outside.html", ""},
        {"/pages/../../outside.html", ""},
        {"/./index.html", ""},
        {"/a//b.html", ""},
        {"/folder/", ""},
        {"/", ""},
        {"", ""},
        {"index.html", ""},
        {"/..\\outside.html", ""},
        {"/..", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chm::safeRelativeName(c.stored), c.relative) << c.stored;
}

}
