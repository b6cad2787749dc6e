// What the allocation-failure library (fail_allocation.cpp) offers a program
// it is loaded into; look the functions up with dlsym(RTLD_DEFAULT, name),
// since the program is not linked with it.
#pragma once

extern "C" {
// Fails the nth allocation from now, once; 0 fails none.
using FailAllocationAfter = void (*)(long n);
void trelisca_fail_allocation_after(long n);

// Allocations counted since the library was loaded.
using AllocationsCounted = long (*)();
long trelisca_allocations_counted();

// 1 once the allocation chosen last has failed, else 0.
using AllocationFailed = int (*)();
int trelisca_allocation_failed();

// While paused (non-zero), allocations are neither counted nor failed: for
// the test's own steps inside the program.
using PauseAllocationCounting = void (*)(int pause);
void trelisca_pause_allocation_counting(int pause);
}
