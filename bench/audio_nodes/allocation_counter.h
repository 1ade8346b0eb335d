#pragma once

// Counts calls of the global operator new between Start and Stop.
namespace allocation_counter {

void Start();
long Stop();

}  // namespace allocation_counter
