// The yardstick of `frames --from-eds` as a command: a program that reads the
// file into memory in one read and splits it into lines, and nothing more.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return 1;
    std::string text(std::filesystem::file_size(argv[1]), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    std::vector<std::string_view> lines;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* nl =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = nl ? nl : end;
        lines.emplace_back(p, static_cast<std::size_t>(stop - p));
        p = stop + 1;
    }
    std::printf("%zu lines\n", lines.size());
    return 0;
}
