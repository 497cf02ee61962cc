#pragma once
// Keeps the program's memory out of core dumps: after the packet network's log-on it holds
// the password, in more copies than could be tracked (the settings, the request frames,
// the port's buffers). The whole process is made non-dumpable, once at start: a crash
// leaves no core file, and only the administrator may attach a debugger to the running
// program or read its memory. A program started under a debugger is debugged as before.
namespace platform {

// False when the system refused (the program runs on, as it did without).
bool KeepMemoryOutOfCoreDumps();

} // namespace platform
