// A small harmonics file written through libtcd, so that the tests of the
// format do not depend on the installed one.
#pragma once

#include <string>
#include <vector>

namespace ebbon_host::testing_fixture {

// Writes the file to `path`.  Its stations, in record order:
//   0  T100  Alpha Harbor, Testland        reference, feet, meridian +00:00
//   1  T101  Alpha Harbor East, Testland   the same tide, epochs referred to -05:00
//   2  T200  Beta Creek, Testland          offset of T100: high +0:41 ×1.2, low +0:49 ×1.04
//   3  T300  Gamma Point, Testland         offset of T100: +1:00 for both, no height change
//   4  TC1   Delta Narrows, Testland Current   current, knots
//   5  T400  Epsilon Bay, Testland         reference, mostly S6 and M8 (left out)
// Constituents of T100: M2 2.0 ft at G 100°, S2 0.5 at 130°, K1 0.4 at
// 200°, O1 0.3 at 180°, 2MK3 0.05 at 40°, S6 0.1 at 10°; mean level 3.5 ft
// above Mean Lower Low Water; 40.5° N, 70.25° W; zone America/New_York.
void write_fixture(const std::string& path);

// A cut or crafted copy of a harmonics file and a part of the message
// that refuses it.
struct BadHarmonicsFile {
    std::string label;
    std::string bytes;
    std::string says;
};

// `bytes` (a whole harmonics file) with the header's `key` set to `value`
// and the header's CRC-32 made again, as a forger would.
std::string with_header_value(std::string bytes, const std::string& key, const std::string& value);

// `bytes` with the CRC-32 of its first 4096 bytes (the header of Debian's
// file and of the fixture) stored after them; at least 4100 bytes.
std::string with_header_crc(std::string bytes);

// Cut and crafted copies of Debian's harmonics file, given as `bytes`:
// cuts at several lengths, header counts beyond the format's limits or
// the file's length (each with its CRC-32 made again), a header changed
// without its CRC, records whose sizes or types were changed, and a
// record cut short inside a consistent walk (which only libtcd's reading
// finds).
std::vector<BadHarmonicsFile> bad_harmonics_files(const std::string& bytes);

}  // namespace ebbon_host::testing_fixture
