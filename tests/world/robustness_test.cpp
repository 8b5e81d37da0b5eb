// Whatever the level bytes, the world reads nothing outside its records and never hangs: random
// levels with random input, under the sanitizer build too.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "world_fixture.h"
#include "world_fuzz.h"

TEST(WorldRobustness, RandomLevelsAndInputs) {
    world_fixture_tables();
    std::mt19937 rng(20261215);
    for (int round = 0; round < 40; ++round) {
        std::vector<uint8_t> bytes(64 + rng() % 4000);
        for (uint8_t &b : bytes) b = static_cast<uint8_t>(rng());
        // Some rounds with mostly empty bytes, where records look real and the hero stands.
        if (round % 2 == 0)
            for (uint8_t &b : bytes) b = rng() % 4 == 0 ? b : 0;
        EXPECT_EQ(world_fuzz_run(bytes.data(), bytes.size(), 400), 400) << round;
    }
}
