#pragma once

/// `ORVEX_AVX_CLONES` before a function builds it for AVX and for the plain instruction set, and
/// the loader picks the one that the processor runs.
///
/// The loader picks while it relocates the program, before the thread sanitizer's runtime is up;
/// the sanitizer's instrumented chooser would crash there, so that build keeps the plain version
/// only, as do processors other than x86.
#if defined(__SANITIZE_THREAD__)
#define ORVEX_AVX_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVEX_AVX_CLONES
#endif
#endif
#if !defined(ORVEX_AVX_CLONES) && (defined(__x86_64__) || defined(__i386__))
#define ORVEX_AVX_CLONES [[gnu::target_clones("avx", "default")]]
#endif
#ifndef ORVEX_AVX_CLONES
#define ORVEX_AVX_CLONES
#endif
