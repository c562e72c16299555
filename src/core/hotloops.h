#pragma once
// Attributes of the few hot loops built twice (AVX2 and the base set, picked when the
// program starts). gcc also raises such a function to -O3; clang has no per-function
// optimisation level and already vectorises these loops at the build's level.
#if defined(__clang__)
#define VELMORA_CLONED_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VELMORA_CLONED_LOOP __attribute__((optimize("O3"), target_clones("avx2", "default")))
#endif

// Tells the compiler that the loop below carries no dependence between iterations.
// clang is left to its own analysis (the loops' pointers are restrict already): its
// pragma warns wherever the sanitizers' instrumentation keeps the loop from vectorising.
#if defined(__clang__)
#define VELMORA_NO_LOOP_DEPENDENCE
#else
#define VELMORA_NO_LOOP_DEPENDENCE _Pragma("GCC ivdep")
#endif
