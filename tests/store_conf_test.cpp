// Which store a program uses: "staff.db", or the server that "store.conf" names; and a URI as people see it.
#include "store/store_conf.h"

#include "tests/support/temp_store.h"

#include <gtest/gtest.h>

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
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char buffer[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    wchar_t* me = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &me));
    std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(me) + L")(A;;FA;;;SY)(A;;FA;;;BA)";
    LocalFree(me);
    if ((mode & fs::perms::group_read) != fs::perms::none)
        sddl += L"(A;;FR;;;BU)";
    if ((mode & fs::perms::others_read) != fs::perms::none)
        sddl += L"(A;;FR;;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const std::wstring name = fs::absolute(file).wstring();
    const DWORD rc = SetNamedSecurityInfoW(const_cast<wchar_t*>(name.c_str()), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                           nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
}
#endif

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
