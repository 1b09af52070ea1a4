// Counts every heap allocation of the process while g_counting is set: for
// the allocation tests, each a program of its own. Through the sanitizer's
// allocator hooks in the test build, through malloc itself otherwise.
#pragma once

extern bool g_counting;
extern long g_allocations;
