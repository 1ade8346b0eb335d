#pragma once

// Counts calls of the global operator new between Start and Stop.
namespace allocation_counter {

void Start();
// Start, counting only on threads that called MarkCurrentThread.
void StartOnMarkedThreads();
long Stop();

// Marks the calling thread (an audio callback's, say) for StartOnMarkedThreads.
void MarkCurrentThread();

}  // namespace allocation_counter
