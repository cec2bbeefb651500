// Which store a program uses: "staff.db", or the server that "store.conf" names; and a URI as people see it.
#include "store/store_conf.h"

#include "tests/support/temp_store.h"
#include "tests/support/windows_acl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms groupToo = ownerOnly | fs::perms::group_read;
constexpr fs::perms everyone = groupToo | fs::perms::others_read;
constexpr fs::perms othersOnly = ownerOnly | fs::perms::others_read;

#if defined(_WIN32)
/// The ACL standing for a mode: the owner, the system and the administrators always; the PC's users for the
/// group, everybody for others.
void setAcl(const std::string& file, fs::perms mode)
{
    std::wstring sddl = L"D:P(A;;FA;;;" + mySid() + L")(A;;FA;;;SY)(A;;FA;;;BA)";
    if ((mode & fs::perms::group_read) != fs::perms::none)
        sddl += L"(A;;FR;;;BU)";
    if ((mode & fs::perms::others_read) != fs::perms::none)
        sddl += L"(A;;FR;;;WD)";
    ::setAcl(fs::path(file), sddl);
}

/// The file's own security descriptor as SDDL: its owner and its ACL.
std::wstring securityOf(const std::string& file)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = fs::absolute(file).wstring();
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return L"";
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                         &text, nullptr);
    std::wstring sddl = text != nullptr ? text : L"";
    LocalFree(text);
    LocalFree(descriptor);
    return sddl;
}
#endif

/// False where the file system cannot keep a file for its owner alone: Wine makes every ACL from Unix
/// permissions of its own and lets everybody read.
bool ownerOnlyIsKept()
{
#if defined(_WIN32)
    const std::string probe = "owner-only.probe";
    std::ofstream(probe) << "x";
    setAcl(probe, ownerOnly);
    const bool kept = !store::securityLetsOthersRead(securityOf(probe));
    fs::remove(probe);
    return kept;
#else
    return true;
#endif
}

void writeConf(const std::string& text, fs::perms mode)
{
    std::ofstream(store::storeConfName) << text;
#if defined(_WIN32)
    setAcl(store::storeConfName, mode);
#else
    fs::permissions(store::storeConfName, mode);
#endif
}

#if defined(_WIN32)
constexpr const char* passwordFileName = "pgpass.conf";
#else
constexpr const char* passwordFileName = "~/.pgpass";
#endif

TEST(StoreChoice, WithoutStoreConfTheProgramsUseStaffDbInTheirFolder)
{
    TempDir dir;
    const store::StoreChoice choice = store::chooseStore(".");
    EXPECT_EQ(choice.name, "staff.db");
    EXPECT_EQ(choice.problem, "");
}

TEST(StoreChoice, StoreConfNamesTheServerOrIsRefusedWithAReasonThatShowsNoPassword)
{
    struct Case
    {
        const char* what;
        const char* text;
        fs::perms mode;
        const char* name;    // the store chosen, or null when refused
        const char* problem; // part of the refusal
    };
    const Case cases[] = {
        {"a URI without a password, readable by all", "postgresql://kiosk@db.example/ostrel\n", everyone,
         "postgresql://kiosk@db.example/ostrel", nullptr},
        {"comments, blank lines and blanks around the URI", "# the entrance kiosks\n\n  postgres:///ostrel?host=/run/pg \r\n",
         everyone, "postgres:///ostrel?host=/run/pg", nullptr},
        {"a password in the user part, for the owner only", "postgresql://kiosk:Sesame42@db.example/ostrel", ownerOnly,
         "postgresql://kiosk:Sesame42@db.example/ostrel", nullptr},
        {"a password in the user part, readable by the group", "postgresql://kiosk:Sesame42@db.example/ostrel\n",
         groupToo, nullptr, "holds a password and can be read by other users"},
        {"a password parameter, readable by others", "postgresql://db.example/ostrel?user=k&password=Sesame42\n",
         othersOnly, nullptr, "holds a password and can be read by other users"},
        {"an encoded password parameter, readable by all", "postgresql://db.example/ostrel?pass%77ord=Sesame42\n",
         everyone, nullptr, passwordFileName},
        {"two URIs", "postgresql://a/ostrel\npostgresql://b/ostrel\n", everyone, nullptr,
         "must hold one PostgreSQL connection URI"},
        {"key=value settings instead of a URI", "host=db.example password=Sesame42\n", ownerOnly, nullptr,
         "must hold one PostgreSQL connection URI"},
        {"a file name", "other.db\n", everyone, nullptr, "must hold one PostgreSQL connection URI"},
        {"nothing but a comment", "# postgresql://kiosk:Sesame42@db.example/ostrel\n", everyone, nullptr,
         "must hold one PostgreSQL connection URI"},
    };
    TempDir probeDir;
    const bool ownerOnlyKept = ownerOnlyIsKept();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode == ownerOnly && c.name != nullptr && store::holdsPassword(c.name) && !ownerOnlyKept) {
            std::printf("not shown here: %s (the file system lets everybody read; see the ACL rule's test)\n",
                        c.what);
            continue;
        }
        TempDir dir;
        writeConf(c.text, c.mode);
        const store::StoreChoice choice = store::chooseStore(".");
        if (c.name != nullptr) {
            EXPECT_EQ(choice.name, c.name);
            EXPECT_EQ(choice.problem, "");
            continue;
        }
        EXPECT_EQ(choice.name, "");
        EXPECT_NE(choice.problem.find(c.problem), std::string::npos) << choice.problem;
        EXPECT_NE(choice.problem.find((dir.path() / "store.conf").string()), std::string::npos) << choice.problem;
        EXPECT_EQ(choice.problem.find("Sesame42"), std::string::npos) << choice.problem;
    }
}

TEST(StoreChoice, AStoreConfThatIsNoFileIsRefused)
{
    TempDir dir;
    fs::create_directory(store::storeConfName);
    const store::StoreChoice choice = store::chooseStore(dir.path().string());
    EXPECT_EQ(choice.name, "");
    EXPECT_NE(choice.problem.find("store.conf is not a regular file"), std::string::npos) << choice.problem;
}

TEST(StoreChoice, TheProgramStoreIsStaffDbUntilOneIsChosen)
{
    EXPECT_EQ(store::programStore(), "staff.db");
    store::useProgramStore("postgresql:///ostrel");
    EXPECT_EQ(store::programStore(), "postgresql:///ostrel");
    store::useProgramStore("staff.db");
}

TEST(ForPeople, AURIIsShownWithoutItsPasswordsAndAFileNameAsItIs)
{
    const std::pair<const char*, const char*> cases[] = {
        {"staff.db", "staff.db"},
        {"/var/lib/ostrel/staff:1@x.db", "/var/lib/ostrel/staff:1@x.db"},
        {"postgresql://kiosk@db.example/ostrel", "postgresql://kiosk@db.example/ostrel"},
        {"postgresql://kiosk:Sesame42@db.example:5432/ostrel", "postgresql://kiosk@db.example:5432/ostrel"},
        {"postgres://kiosk:p%40ss@db.example/ostrel", "postgres://kiosk@db.example/ostrel"},
        {"postgresql://:Sesame42@db.example/ostrel", "postgresql://@db.example/ostrel"},
        {"postgresql://kiosk:Sesame42@a:5432,b:5433/ostrel", "postgresql://kiosk@a:5432,b:5433/ostrel"},
        {"postgresql:///ostrel?host=/run/pg&user=k&password=Sesame42", "postgresql:///ostrel?host=/run/pg&user=k"},
        {"postgresql://db.example/ostrel?password=Sesame42", "postgresql://db.example/ostrel"},
        {"postgresql://db.example/ostrel?a=1&pass%77ord=Sesame42&sslpassword=x&b=2",
         "postgresql://db.example/ostrel?a=1&b=2"},
        // A '/' before the '@' ends the host: what follows is the database's name, no user part.
        {"postgresql://db.example/we:ird@name", "postgresql://db.example/we:ird@name"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(store::forPeople(name), shown) << name;
        EXPECT_EQ(store::holdsPassword(name), std::string(name) != shown) << name;
    }
}

}

#if defined(_WIN32)
// The rule itself, on security descriptors written out, so it is shown where the file system keeps no ACL.
TEST(StoreChoice, OnWindowsAPasswordNeedsAnAclOnlyTheOwnerTheSystemAndTheAdministratorsMayRead)
{
    const struct
    {
        const wchar_t* what;
        const wchar_t* sddl;
        bool othersRead;
    } cases[] = {
        {L"owner, system, administrators", L"O:S-1-5-21-1-2-3-1000D:P(A;;FA;;;S-1-5-21-1-2-3-1000)(A;;FA;;;SY)(A;;FA;;;BA)",
         false},
        {L"the owner through the creator-owner entry", L"O:S-1-5-21-1-2-3-1000D:P(A;;FA;;;CO)(A;;FA;;;SY)", false},
        {L"the PC's users may read", L"O:S-1-5-21-1-2-3-1000D:P(A;;FA;;;S-1-5-21-1-2-3-1000)(A;;FR;;;BU)", true},
        {L"everybody may read", L"O:S-1-5-21-1-2-3-1000D:P(A;;FA;;;S-1-5-21-1-2-3-1000)(A;;0x1200a9;;;WD)", true},
        {L"another user may read generically", L"O:S-1-5-21-1-2-3-1000D:P(A;;GR;;;S-1-5-21-1-2-3-1001)", true},
        {L"another user may only write", L"O:S-1-5-21-1-2-3-1000D:P(A;;FW;;;S-1-5-21-1-2-3-1001)", false},
        {L"another user is denied", L"O:S-1-5-21-1-2-3-1000D:P(D;;FA;;;S-1-5-21-1-2-3-1001)", false},
        {L"an entry only for what is made inside", L"O:S-1-5-21-1-2-3-1000D:P(A;OIIO;FR;;;WD)", false},
        {L"not a security descriptor", L"nonsense", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::securityLetsOthersRead(c.sddl), c.othersRead) << fs::path(c.what).string();
}
#endif
