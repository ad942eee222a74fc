#pragma once
// Byte for byte equality of arrays (vertices, heights, maps) and of files: what "the same result" means
// between the compute paths, between runs and between the window and batch mode.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// True when both arrays hold the same bytes: a float that differs in its last bit, or a NaN's payload,
// counts as a difference. T must be trivially copyable.
template <class T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Everything the file holds; "" when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True when both files can be read and hold the same bytes.
inline bool sameFileBytes(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    return first && second && readFile(a) == readFile(b);
}
