/*
 * Limits glibc's malloc to one arena; mallopt returns 1 on success.
 */
#include "platform/MemoryPools.h"

#include <malloc.h>

namespace platform {

bool UseOneMemoryPool() {
  return mallopt(M_ARENA_MAX, 1) == 1;
}

} // namespace platform
