/*
 * Moves whole files between disk and memory in binary mode, so tests can compare saves byte for
 * byte or overwrite them; a file that can't be opened reads as empty Bytes.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace core_test {

using Bytes = std::vector<unsigned char>;

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace core_test
