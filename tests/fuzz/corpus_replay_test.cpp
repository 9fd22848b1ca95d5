// The fuzz corpus replayed in the normal suite: every seed, and every input
// a fuzzing run ever found fault with once it is added to the corpus, passes
// the harness's checks (call_checks.h).  In the sanitizer build this also
// replays them under ASan and UBSan.
#include <gtest/gtest.h>

#include "call_checks.h"
#include "corpus_files.h"

TEST(fuzz_corpus, every_input_passes_the_harness_checks) {
    const std::vector<ebbon_fuzz::named_input> corpus = ebbon_fuzz::read_corpus(EBBON_FUZZ_CORPUS);
    ASSERT_GE(corpus.size(), 50u) << "seed corpus missing at " << EBBON_FUZZ_CORPUS;
    for (const ebbon_fuzz::named_input &input : corpus) {
        EXPECT_EQ(ebbon_fuzz::check_call(input.blocks), "") << input.name << ": " << ebbon_fuzz::describe(input.blocks);
    }
}
