/*
 * Finds out whether a write would be permitted without opening the file for it: Windows weighs the
 * security descriptor against the process's own token, other systems ask the kernel, and both
 * answer with zero or an errno value.
 */
#include "platform/fileaccess.h"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(_WIN32)

int writeRefusal(const std::string& name)
{
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folder && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return EACCES;

    // AccessCheck rejects a descriptor that lacks its owner or group, so the DACL alone would not
    // do.
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION
                                       | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    // With no buffer this call is meant to fail and only report the size needed; a size still zero
    // means the descriptor cannot be read, which counts as refusal.
    GetFileSecurityA(name.c_str(), parts, nullptr, 0, &size);
    if (size == 0)
        return EACCES;
    std::vector<unsigned char> descriptor(size);
    if (!GetFileSecurityA(name.c_str(), parts, descriptor.data(), size, &size))
        return EACCES;

    // The check needs an impersonation token of this process's user.
    HANDLE processToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &processToken))
        return EACCES;
    HANDLE token = nullptr;
    const bool duplicated = DuplicateToken(processToken, SecurityImpersonation, &token) != 0;
    // Closed before the result is tested, so the failure path leaks no handle.
    CloseHandle(processToken);
    if (!duplicated)
        return EACCES;

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD wanted = folder ? FILE_ADD_FILE : FILE_WRITE_DATA;
    MapGenericMask(&wanted, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const bool checked = AccessCheck(descriptor.data(), token, wanted, &mapping, &privileges, &privilegesSize,
                                     &granted, &allowed)
                         != 0;
    CloseHandle(token);
    // A check that could not run refuses, just like one that ran and denied.
    return checked && allowed ? 0 : EACCES;
}

#else

int writeRefusal(const std::string& name)
{
    // By the effective user, as the open itself will be.
    if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0)
        return 0;
    // Passed on unchanged, so a read-only file system gives EROFS, not EACCES.
    return errno;
}

#endif

}
