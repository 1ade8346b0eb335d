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

}  // namespace allocation_counter
