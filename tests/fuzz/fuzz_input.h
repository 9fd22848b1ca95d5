// fuzz_input.h - one call of the export as a flat run of bytes, shared by the
// fuzz harness, the seed generator and the tests that replay the corpus.
//
// The bytes are the inputs of the five blocks in order, in native byte order,
// whole bit patterns (so NaNs, infinities, subnormals and the int32 limits
// are all reachable):
//
//   offset   0  date: year, month, day            3 int32
//   offset  12  station: lat_deg .. sunset        7 floats (sunrise and
//               sunset are the incoming values, which a call must ignore)
//   offset  40  amplitudes                       60 floats
//   offset 280  phase lags                       60 floats
//
// 520 bytes in all.  A shorter input is padded with zero bytes, a longer one
// is cut, so every input is one call.
#ifndef EBBON_TESTS_FUZZ_FUZZ_INPUT_H
#define EBBON_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ebbon.h"
#include "support/module_test.h"

namespace ebbon_fuzz {

struct call_blocks {
    ebbon_date date;
    ebbon_station station;
    float amplitudes[EBBON_CONSTITUENTS];
    float phase_lags[EBBON_CONSTITUENTS];
};

constexpr std::size_t call_bytes = 520;
static_assert(sizeof(call_blocks) == call_bytes, "the blocks are packed back to back");
static_assert(offsetof(call_blocks, station) == 12 && offsetof(call_blocks, amplitudes) == 40 &&
                  offsetof(call_blocks, phase_lags) == 280,
              "block offsets");

inline call_blocks blocks_from_bytes(const uint8_t *data, std::size_t size) {
    call_blocks c;
    std::memset(&c, 0, sizeof c);
    std::memcpy(&c, data, size < call_bytes ? size : call_bytes);
    return c;
}

using test_support::float_bits;
using test_support::float_from_bits;

}  // namespace ebbon_fuzz

#endif
