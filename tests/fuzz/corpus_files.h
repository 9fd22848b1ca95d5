// corpus_files.h - the inputs of a fuzz corpus directory, for the tests that
// replay it.
#ifndef EBBON_TESTS_FUZZ_CORPUS_FILES_H
#define EBBON_TESTS_FUZZ_CORPUS_FILES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace ebbon_fuzz {

struct named_input {
    std::string name;
    call_blocks blocks;
};

// Every file of the directory, in name order.
inline std::vector<named_input> read_corpus(const char *dir) {
    std::vector<named_input> out;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        out.push_back({entry.path().filename().string(),
                       blocks_from_bytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size())});
    }
    std::sort(out.begin(), out.end(), [](const named_input &a, const named_input &b) { return a.name < b.name; });
    return out;
}

}  // namespace ebbon_fuzz

#endif
