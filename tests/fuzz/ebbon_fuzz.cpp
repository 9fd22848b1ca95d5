// ebbon_fuzz.cpp - libFuzzer harness of the export over every possible
// content of its five blocks (layout in fuzz_input.h, checks in
// call_checks.h).  A failed check aborts with the input described; out-of-
// bounds accesses, undefined behaviour and hangs are caught by the sanitizers
// and by libFuzzer's timeout.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "call_checks.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const ebbon_fuzz::call_blocks in = ebbon_fuzz::blocks_from_bytes(data, size);
    // One other form of the cosine per input keeps the runs fast; the
    // corpus replay test compares every form on every corpus input.
    const std::string failure = ebbon_fuzz::check_call(in, false);
    if (!failure.empty()) {
        std::fprintf(stderr, "ebbon_fuzz: %s\n  %s\n", failure.c_str(), ebbon_fuzz::describe(in).c_str());
        std::abort();
    }
    return 0;
}
