// Whether a folder or file may be written, by its ACL, as the store and the setup tool ask it on Windows.
#include "platform/fileaccess.h"
#include "tests/support/temp_store.h"
#include "tests/support/windows_acl.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

/// True when the file system keeps the ACL as set: protected, with as many entries as the one given.
/// Wine keeps none of its own: it turns an ACL into Unix permissions and makes its ACLs from those.
bool aclKept(const fs::path& path, const std::wstring& sddl)
{
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &wanted, nullptr);
    BOOL present = FALSE, defaulted = FALSE;
    PACL wantedAcl = nullptr;
    GetSecurityDescriptorDacl(wanted, &present, &wantedAcl, &defaulted);
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR got = nullptr;
    std::wstring name = fs::absolute(path).wstring();
    bool kept = false;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                              nullptr, &got)
            == ERROR_SUCCESS
        && acl != nullptr && wantedAcl != nullptr) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(got, &control, &revision);
        kept = (control & SE_DACL_PROTECTED) != 0 && acl->AceCount == wantedAcl->AceCount;
    }
    LocalFree(got);
    LocalFree(wanted);
    return kept;
}

TEST(FileAccess, TheAclDecidesWhoMayWriteAFolderOrAFile)
{
    TempDir dir;
    const std::wstring me = mySid();
    ASSERT_FALSE(me.empty());
    struct Case
    {
        const char* what;
        bool folder;
        std::wstring acl;
        int refusal;
    };
    const Case cases[] = {
        {"a folder I may change", true, L"D:P(A;;FA;;;" + me + L")", 0},
        {"a folder I may only read", true, L"D:P(A;;FR;;;" + me + L")", EACCES},
        {"a folder only others may change", true, L"D:P(A;;FA;;;BG)", EACCES},
        {"a file I may change", false, L"D:P(A;;FA;;;" + me + L")", 0},
        {"a file I may only read", false, L"D:P(A;;FR;;;" + me + L")", EACCES},
    };
    int n = 0;
    int notKept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir.path() / ("item" + std::to_string(++n));
        if (c.folder)
            fs::create_directory(path);
        else
            std::ofstream(path) << "x";
        setAcl(path, c.acl);
        if (aclKept(path, c.acl))
            EXPECT_EQ(platform::writeRefusal(path.string()), c.refusal);
        else
            ++notKept;
        // Put back, so the folder can be removed.
        setAcl(path, L"D:P(A;OICI;FA;;;" + me + L")");
    }
    EXPECT_EQ(platform::writeRefusal((dir.path() / "nothing").string()), ENOENT);
    if (notKept > 0)
        GTEST_SKIP() << notKept << " of the ACLs were not kept as set (Wine makes ACLs from Unix permissions); "
                     << "the setup tool's test shows a refusal from such an ACL";
}

TEST(FileAccess, AReadOnlyFileIsRefusedWhateverItsAcl)
{
    TempDir dir;
    std::ofstream("flagged") << "x";
    ASSERT_TRUE(SetFileAttributesA("flagged", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(platform::writeRefusal("flagged"), EACCES);
    SetFileAttributesA("flagged", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(platform::writeRefusal("flagged"), 0);
}

}
