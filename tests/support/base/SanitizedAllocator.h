#pragma once

// Defines ORVEX_OTHER_ALLOCATOR where the address or thread sanitizer answers every allocation.
// Their allocators have bounds of their own and end the process on a block past them, where glibc's
// answers that memory is too short: a test of a block that no allocator grants is for glibc's
// alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVEX_OTHER_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVEX_OTHER_ALLOCATOR
#endif
#endif
