// yardstick.h - NOT EXACT: the benchmark's yardstick synthesis
// (yardstick_avx512.cpp), for AVX-512F processors only.
#ifndef EBBON_BENCH_YARDSTICK_H
#define EBBON_BENCH_YARDSTICK_H

#include "tide/tide.h"

void yardstick_synthesis_not_exact(const eb::tide_day& day, double mean_level, float* heights);

#endif
