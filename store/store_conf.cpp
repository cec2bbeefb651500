#include "store/store_conf.h"

#include "store/connection.h"
#include "store/db.h"
#include "store/engines/server_text.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#endif

namespace store {

namespace {

std::string trimmed(const std::string& line)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

#if defined(_WIN32)
/// The system and the administrators may read every file anyway, as root may elsewhere.
bool alwaysTrusted(PSID sid, PSID owner)
{
    return (owner != nullptr && EqualSid(sid, owner)) || IsWellKnownSid(sid, WinLocalSystemSid)
        || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinCreatorOwnerSid);
}
#endif

/// True when others than the file's owner may read it: on Windows, when its ACL lets anybody else read.
bool othersMayRead(const std::filesystem::path& file)
{
#if defined(_WIN32)
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // A file whose ACL cannot be read counts as readable by others: a password stays out of reach.
    if (GetNamedSecurityInfoW(file.wstring().c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return true;
    // No ACL at all lets everybody do everything.
    bool readable = dacl == nullptr;
    const ACCESS_MASK reading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED;
    for (DWORD i = 0; !readable && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if ((allowed->Mask & reading) != 0 && !alwaysTrusted(&allowed->SidStart, owner))
            readable = true;
    }
    LocalFree(descriptor);
    return readable;
#else
    struct stat s;
    return ::stat(file.c_str(), &s) == 0 && (s.st_mode & (S_IRGRP | S_IROTH)) != 0;
#endif
}

std::string& chosenStore()
{
    static std::string name = storeFileName;
    return name;
}

}

std::string forPeople(const std::string& storeName)
{
    if (!isServerName(storeName))
        return storeName;
    const size_t start = storeName.find("://") + 3;
    std::string shown = storeName.substr(0, start);
    size_t rest = start;
    // The user part ends at the first '@' unless a '/' comes first, as libpq reads it; its password follows ':'.
    const size_t stop = storeName.find_first_of("@/", start);
    if (stop != std::string::npos && storeName[stop] == '@') {
        const size_t colon = storeName.find(':', start);
        shown += storeName.substr(start, (colon < stop ? colon : stop) - start) + "@";
        rest = stop + 1;
    }
    const size_t query = storeName.find('?', rest);
    shown += storeName.substr(rest, query == std::string::npos ? std::string::npos : query - rest);
    if (query == std::string::npos)
        return shown;
    std::string kept;
    for (size_t p = query + 1; p <= storeName.size();) {
        size_t next = storeName.find('&', p);
        if (next == std::string::npos)
            next = storeName.size();
        const std::string pair = storeName.substr(p, next - p);
        const std::string key = percentDecoded(pair.substr(0, pair.find('=')));
        if (key != "password" && key != "sslpassword" && !pair.empty())
            kept += (kept.empty() ? "" : "&") + pair;
        p = next + 1;
    }
    return kept.empty() ? shown : shown + "?" + kept;
}

bool holdsPassword(const std::string& uri)
{
    return isServerName(uri) && forPeople(uri) != uri;
}

StoreChoice chooseStore(const std::string& folder)
{
    const std::filesystem::path conf = std::filesystem::path(folder) / storeConfName;
    std::error_code ec;
    const auto status = std::filesystem::status(conf, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {storeFileName, ""};
    std::error_code ignored;
    const std::string shownName = std::filesystem::absolute(conf, ignored).lexically_normal().string();
    if (ec)
        return {"", "The file " + shownName + " cannot be read (" + ec.message() + ")."};
    if (status.type() != std::filesystem::file_type::regular)
        return {"", "The file " + shownName + " is not a regular file."};

    std::ifstream in(conf);
    if (!in.is_open())
        return {"", "The file " + shownName + " cannot be read (" + std::strerror(errno) + ")."};
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    if (in.bad())
        return {"", "The file " + shownName + " cannot be read."};
    // What the file holds is never repeated: a line that is no URI may still hold a password.
    if (lines.size() != 1 || !isServerName(lines[0]))
        return {"", "The file " + shownName
                        + " must hold one PostgreSQL connection URI (postgresql://...) on a line of its own."};
    if (holdsPassword(lines[0]) && othersMayRead(conf))
        return {"", "The file " + shownName
                        + " holds a password and can be read by other users. Keep the password in the "
#if defined(_WIN32)
                          "password file (%APPDATA%\\postgresql\\pgpass.conf, or the file PGPASSFILE names) and take "
                          "it out of "
                        + storeConfName + ", or let only its owner read it (its Properties, Security)."};
#else
                          "password file (~/.pgpass, or the file PGPASSFILE names) and take it out of "
                        + storeConfName + ", or let only its owner read it (chmod 600)."};
#endif
    return {lines[0], ""};
}

const std::string& programStore()
{
    return chosenStore();
}

void useProgramStore(const std::string& storeName)
{
    chosenStore() = storeName;
}

}
