/*
 * Passes each hand-off token to ThreadSanitizer's release and acquire hooks when its macro is
 * defined, and compiles both calls to empty functions otherwise.
 */
#include "engine/SanitizerHandOver.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace qv {

#if defined(__SANITIZE_THREAD__)
void handOver(const void *token)
{
    __tsan_release(const_cast<void *>(token));
}

void takeOver(const void *token)
{
    __tsan_acquire(const_cast<void *>(token));
}
#else
void handOver(const void *) { }
void takeOver(const void *) { }
#endif

} // namespace qv
