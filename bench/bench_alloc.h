#pragma once
// The benchmark binary counts heap allocations through its replaced global operator new
// (bench_board.cpp); benchmarks read the count to report "allocs/frame".
#include <cstdint>

/// Heap allocations made so far by the benchmark process.
uint64_t BenchAllocations();
