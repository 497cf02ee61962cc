#pragma once
// One allocation pool for every thread of the program. With a pool per thread (the C
// library's default), memory that one thread allocates and another frees goes back to the
// first thread's pool in pieces it cannot reuse well: a long run whose lines hand each
// reply to the main thread grows with every reply. One pool keeps it level; the lines
// wait on their hosts far more than they allocate, so they hardly ever contend for it.
namespace platform {

// Call at start, before any thread is made. False when the library refused.
bool UseOneMemoryPool();

} // namespace platform
