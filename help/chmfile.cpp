/*
 * Lists and unpacks compiled HTML help archives through libmspack, and picks four texts out of a
 * block of tagged entries. listFiles() and extractAll() each open the archive in their own
 * Decompressor and walk its linked list of files, whose nodes live only until that object closes
 * the archive. parseSystemFile() works on bytes already in memory.
 */
#include "help/chmfile.h"

#include <mspack.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

class Decompressor
{
public:
    Decompressor() : d_(mspack_create_chm_decompressor(nullptr)) {}
    ~Decompressor()
    {
        // The archive must be closed through the decompressor that opened it, so this comes before
        // the decompressor is destroyed.
        if (d_ && chm_)
            d_->close(d_, chm_);
        if (d_)
            mspack_destroy_chm_decompressor(d_);
    }
    // A copy would close and destroy the same handles twice.
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    bool open(const std::string& file)
    {
        if (!d_)
            return false;
        chm_ = d_->open(d_, file.c_str());
        return chm_ != nullptr;
    }
    mschmd_file* files() const { return chm_ ? chm_->files : nullptr; }
    bool extract(mschmd_file* f, const std::string& to) { return d_->extract(d_, f, to.c_str()) == MSPACK_ERR_OK; }

private:
    mschm_decompressor* d_;
    mschmd_header* chm_ = nullptr;
};

}

namespace chm {

std::string safeRelativeName(const std::string& name)
{
    if (name.size() < 2 || name[0] != '/' || name.find('\\') != std::string::npos)
        return {};
    size_t start = 1;
    // With <=, a trailing slash is seen as an empty last part: "/dir/" is refused, while
    // "/html/a.htm" gives "html/a.htm".
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        start = end + 1;
    }
    return name.substr(1);
}

std::vector<std::string> listFiles(const std::string& chmFile)
{
    std::vector<std::string> names;
    Decompressor d;
    if (!d.open(chmFile))
        return names;
    for (mschmd_file* f = d.files(); f; f = f->next)
        names.emplace_back(f->filename);
    return names;
}

bool extractAll(const std::string& chmFile, const std::string& folder)
{
    Decompressor d;
    if (!d.open(chmFile))
        return false;
    for (mschmd_file* f = d.files(); f; f = f->next) {
        const std::string rel = safeRelativeName(f->filename);
        // A refused name is passed over and does not make the call fail.
        if (rel.empty())
            continue;
        const fs::path target = fs::path(folder) / rel;
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // create_directories also returns false for a folder that exists, so ec tells of a
        // failure. Files written before a failure stay in place.
        if (ec || !d.extract(f, target.string()))
            return false;
    }
    return true;
}


SystemInfo parseSystemFile(const std::vector<unsigned char>& data)
{
    SystemInfo info;
    // A version word, then entries of a code word, a length word and that many bytes.
    size_t pos = 4;
    while (pos + 4 <= data.size()) {
        // Words are low byte first: 03 00 05 00 is code 3 with 5 bytes to follow, so "Help" and
        // its closing zero become the title.
        const unsigned code = data[pos] | (data[pos + 1] << 8);
        const size_t length = data[pos + 2] | (data[pos + 3] << 8);
        pos += 4;
        // An entry that runs past the end stops the reading; fields found before it are kept.
        if (pos + length > data.size())
            break;
        std::string text(reinterpret_cast<const char*>(data.data() + pos), length);
        text = text.substr(0, text.find('\0'));
        switch (code) {
        case 0:
            info.contentsFile = text;
            break;
        case 1:
            info.indexFile = text;
            break;
        case 2:
            info.defaultTopic = text;
            break;
        case 3:
            info.title = text;
            break;
        default:
            break;
        }
        pos += length;
    }
    return info;
}

}

