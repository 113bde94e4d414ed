// Counts heap allocations of the whole test binary, so a test can show a frame allocates
// nothing. Counting is off under AddressSanitizer, which owns operator new there.
#pragma once

namespace alloc_counter {

long Allocations();
bool Counting();

}  // namespace alloc_counter
