// cosine_inputs.h - argument sets for the math kernels' tests, the same on every
// platform (raw 64-bit generator output turned into doubles bit by bit).
#ifndef EBBON_TESTS_MATH_COSINE_INPUTS_H
#define EBBON_TESTS_MATH_COSINE_INPUTS_H

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace cosine_inputs {

// Uniform in [-limit, limit): 53 random bits scaled, then shifted.
inline std::vector<double> uniform(uint64_t seed, int count, double limit) {
    std::mt19937_64 rng(seed);
    std::vector<double> xs;
    xs.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double u = static_cast<double>(rng() >> 11) * 0x1p-53;
        xs.push_back((2.0 * u - 1.0) * limit);
    }
    return xs;
}

// Random mantissa and sign, binary exponent uniform in [e_min, e_max]
// (e_min = -1023 stands for the subnormals, exponent field 0).
inline std::vector<double> log_uniform(uint64_t seed, int count, int e_min, int e_max) {
    std::mt19937_64 rng(seed);
    std::vector<double> xs;
    xs.reserve(count);
    const uint64_t span = static_cast<uint64_t>(e_max - e_min + 1);
    for (int i = 0; i < count; ++i) {
        const uint64_t r = rng();
        const uint64_t e = static_cast<uint64_t>(e_min + 1023) + (rng() % span);
        xs.push_back(std::bit_cast<double>((r & 0x800fffffffffffffULL) | (e << 52)));
    }
    return xs;
}

// The finite doubles within `spread` ulps of each given value, the value
// included.
inline std::vector<double> neighbours(const std::vector<double>& centres, int spread) {
    std::vector<double> xs;
    xs.reserve(centres.size() * (2 * spread + 1));
    for (double c : centres) {
        const int64_t b = std::bit_cast<int64_t>(c);
        for (int d = -spread; d <= spread; ++d) {
            const double x = std::bit_cast<double>(b + d);
            if (x - x == 0.0) {
                xs.push_back(x);
            }
        }
    }
    return xs;
}

// Calls f(line, error_section) for each argument line of a file of worst
// cases such as cos_worst_cases.txt: the lines that begin with 0 (a hex
// column); the others are comments.  error_section tells whether the line
// follows a comment naming "error in ulp" (the section of measured errors
// in cos_worst_cases.txt).  False if the file cannot be read.
template <class F>
bool for_each_case(const char* path, F f) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    char line[256];
    bool error_section = false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == '#') {
            error_section = error_section || std::string(line).find("error in ulp") != std::string::npos;
        } else if (line[0] == '0') {
            f(static_cast<const char*>(line), error_section);
        }
    }
    std::fclose(file);
    return true;
}

// Every argument listed in such a file (the first column, hex bits).
inline std::vector<double> worst_cases(const char* path) {
    std::vector<double> xs;
    for_each_case(path, [&xs](const char* line, bool) {
        xs.push_back(std::bit_cast<double>(static_cast<uint64_t>(std::strtoull(line, nullptr, 16))));
    });
    return xs;
}

// The section of measured errors of such a file: arguments with the
// kernel's error at each, in ulp, as measured when they were found.
struct listed_error {
    double x;
    double ulp;
};

inline std::vector<listed_error> listed_errors(const char* path) {
    std::vector<listed_error> out;
    for_each_case(path, [&out](const char* line, bool error_section) {
        if (!error_section) return;
        char* end = nullptr;
        const double x = std::bit_cast<double>(static_cast<uint64_t>(std::strtoull(line, &end, 16)));
        std::strtod(end, &end);  // the decimal form of x
        out.push_back({x, std::strtod(end, nullptr)});
    });
    return out;
}

inline void append(std::vector<double>& to, const std::vector<double>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace cosine_inputs

#endif
