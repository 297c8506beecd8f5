#include "Program.h"

#include "report/AllocatorTuning.h"

int main(int argc, char** argv) {
    // Before anything allocates: batches of thousands of checks reuse one heap.
    report::tune_allocator_for_long_runs();
    return run_program(argc, argv);
}
