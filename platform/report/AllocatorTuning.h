#pragma once

// Heap settings for long print and export runs, applied once at program start.
//
// The PDF writer allocates two large compression buffers for every page. With glibc's default
// settings each page maps, faults in and trims that memory again, which costs more than the
// drawing of a check. Keeping blocks below 32 MB on the heap and trimming only above 256 MB of
// free space lets every page reuse the same memory; the peak stays the same from the first page
// to the last.
namespace report {

// Call before the first allocation of note (first thing in main). Does nothing off glibc.
void tune_allocator_for_long_runs();

} // namespace report
