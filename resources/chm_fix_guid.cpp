// Checks a freshly compiled help file and mends its header: the compiler writes the first
// header GUID twice, while readers expect the second one to end its first byte in 0x11.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.chm\n", argv[0]);
        return 2;
    }
    std::fstream f(argv[1], std::ios::in | std::ios::out | std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "%s: cannot open\n", argv[1]);
        return 1;
    }
    std::vector<char> head(0x38);
    if (!f.read(head.data(), head.size())) {
        std::fprintf(stderr, "%s: empty or too short to be a help file\n", argv[1]);
        return 1;
    }
    if (head[0] != 'I' || head[1] != 'T' || head[2] != 'S' || head[3] != 'F') {
        std::fprintf(stderr, "%s: not a compiled help file\n", argv[1]);
        return 1;
    }
    const bool duplicated = std::equal(head.begin() + 0x18, head.begin() + 0x28, head.begin() + 0x28);
    if (duplicated && head[0x28] == 0x10) {
        f.seekp(0x28);
        f.put(0x11);
        if (!f) {
            std::fprintf(stderr, "%s: cannot write\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
