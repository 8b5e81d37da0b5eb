// The platform module's file tests rest on POSIX's permission bits, symbolic links and named
// pipes (platform_posix_test.cpp); on Windows the same paths are met by Config's and the saves'
// Windows tests (read-only, locked and missing-drive files).
#include <gtest/gtest.h>

TEST(Platform, FilesThroughLinks) { GTEST_SKIP() << "symbolic links and named pipes are POSIX's"; }
