#pragma once
// Property checks of the fuzz targets: a broken property aborts with a
// message, so the fuzzer keeps the input that shows it.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", #cond, __FILE__,    \
                         __LINE__);                                                   \
            std::abort();                                                             \
        }                                                                             \
    } while (0)
