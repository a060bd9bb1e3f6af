#pragma once
// VEXA_CLONES gives a pixel loop a wider-vector build as well, picked at load time where the
// processor has it (gcc on x86-64; clang takes no clones of templates). A loop marked so must
// give the same bytes either way: integer steps and unfused float steps. The ThreadSanitizer
// build defines VEXA_NO_CLONES, since the clones' resolvers run before its runtime is up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(VEXA_NO_CLONES)
#define VEXA_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VEXA_CLONES
#endif
