#pragma once

// Counts calls of the C allocator's family (malloc, calloc, realloc and the
// aligned forms) between Start and Stop. operator new and the containers reach
// the same functions, so one count covers C and C++ code alike.
namespace allocation_counter {

void Start();
// Start, counting only on threads that called MarkCurrentThread.
void StartOnMarkedThreads();
long Stop();

// Marks the calling thread (an audio callback's, say) for StartOnMarkedThreads.
void MarkCurrentThread();

// From the next start on, also counts apart on the threads of this name (as
// the system knows it, at most 15 characters): a pool the code under test
// makes itself, out of the caller's reach.
void AlsoCountThreadsNamed(const char* name);
// Allocations on those threads since the last start.
long NamedThreadsCount();

}  // namespace allocation_counter
