// The installed program's places on Windows: the zip plays unpacked, and its per-user places are
// the saves' folder (scripts/test-windows.sh checks the unpacked zip).
#include <gtest/gtest.h>

TEST(Places, AnInstalledProgramSavesSettingsInThePlayersFile) {
    GTEST_SKIP() << "the GNU layout and $XDG_CONFIG_HOME are the Linux install's";
}

TEST(Places, ThePlayersGameComesBeforeTheInstalledOne) {
    GTEST_SKIP() << "the GNU layout and $XDG_DATA_HOME are the Linux install's";
}

TEST(Places, AnUnreadableEngineIniIsNeverOverwritten) {
    GTEST_SKIP() << "permission bits are POSIX's; Config.AFileHeldOpenExclusivelyIsKeptAsItIs is the Windows "
                    "counterpart";
}
