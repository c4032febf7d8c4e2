#pragma once
// Tests that need something from the machine (the JACK fixture's server, a
// Debian package the set-up installs, a plug-in it brings) skip where it is
// missing on a developer's machine. Under CI=true the set-up has promised it,
// so its absence is a failure, never a quiet skip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace zeno::test {

inline bool underCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

} // namespace zeno::test

// Use inside a TEST body: returns from the test (skipped, or failed under CI)
// when `available` is false; `what` says what is missing and how to get it.
#define ZENO_REQUIRE_ENVIRONMENT(available, what)                                                  \
    do {                                                                                            \
        if (!(available)) {                                                                         \
            if (::zeno::test::underCi()) {                                                          \
                FAIL() << "missing on this machine although the set-up installs it: " << (what);    \
            } else {                                                                                \
                GTEST_SKIP() << "missing on this machine: " << (what);                              \
            }                                                                                       \
        }                                                                                           \
    } while (0)
