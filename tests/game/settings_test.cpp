/*
 * Feeds config keys one after another to session_config_key and, after each, reads the shared
 * settings behind session_settings() to see what became of the value. The rows build on one
 * another, since nothing is put back between them. The settings found at the start are copied
 * first and written back after the last row, so a later test in the same process finds them as
 * they were.
 */
#include "game/settings.h"

#include <gtest/gtest.h>

TEST(SessionSettings, KeysAreTakenAndClamped) {
    struct Case {
        const char *section, *key, *value;
        // The return value expected from session_config_key. A value out of range still counts as
        // taken: speed 100 gives true and is stored as 64. An unknown key, the wrong section or an
        // unknown word gives false.
        bool taken;
        bool (*check)(const SessionSettings &);
    };
    // Keep the order: a refused row is checked against what an earlier row stored. "follow" is
    // refused and the mode must still be CAMERA_TILES, which the row before it set.
    const Case cases[] = {
        {"camera", "speed", "0", true, [](const SessionSettings &s) { return s.camera.speed == 1; }},
        {"camera", "speed", "100", true, [](const SessionSettings &s) { return s.camera.speed == 64; }},
        {"camera", "ease", "-5", true, [](const SessionSettings &s) { return s.camera.ease == 0; }},
        {"Camera", "MODE", "TILES", true, [](const SessionSettings &s) { return s.camera.mode == CAMERA_TILES; }},
        {"camera", "mode", "follow", false, [](const SessionSettings &s) { return s.camera.mode == CAMERA_TILES; }},
        {"player", "gravity", "2000", true, [](const SessionSettings &s) { return s.physics.gravity == 1000; }},
        {"player", "accel", "-3", true, [](const SessionSettings &s) { return s.physics.accel == 0; }},
        {"player", "drop_crouch_frames", "20", true, [](const SessionSettings &s) { return s.physics.drop_crouch_frames == 20; }},
        {"player", "difficulty", "medium", true, [](const SessionSettings &s) { return s.difficulty == DIFFICULTY_MEDIUM; }},
        {"player", "difficulty", "EASY", false, [](const SessionSettings &s) { return s.difficulty == DIFFICULTY_MEDIUM; }},
        {"player", "start_lives", "12", true, [](const SessionSettings &s) { return s.start_lives == 9; }},
        {"player", "on_death", "restart", true, [](const SessionSettings &s) { return s.restart_on_death; }},
        {"player", "on_death", "Checkpoint", true, [](const SessionSettings &s) { return !s.restart_on_death; }},
        {"player", "on_death", "level", true, [](const SessionSettings &s) { return s.restart_on_death; }},
        {"player", "invincible", "yes", true, [](const SessionSettings &s) { return s.invincible; }},
        {"engine", "interpolate", "off", true, [](const SessionSettings &s) { return !s.interpolate; }},
        {"engine", "interpolate", "2", true, [](const SessionSettings &s) { return !s.interpolate; }},
        {"input", "pad_up_jumps", "on", true, [](const SessionSettings &s) { return s.pad_up_jumps; }},
        // The game speed: held at 50..100 and taken to the nearest step of 10.
        {"assist", "game_speed", "20", true, [](const SessionSettings &s) { return s.assists.game_speed == 50; }},
        {"assist", "game_speed", "300", true, [](const SessionSettings &s) { return s.assists.game_speed == 100; }},
        {"assist", "game_speed", "76", true, [](const SessionSettings &s) { return s.assists.game_speed == 80; }},
        {"assist", "game_speed", "74", true, [](const SessionSettings &s) { return s.assists.game_speed == 70; }},
        {"input", "jump", "Space", false, [](const SessionSettings &) { return true; }},
        {"engine", "logic_hz", "50", false, [](const SessionSettings &) { return true; }},
        {"sound", "difficulty", "LOW", false, [](const SessionSettings &s) { return s.difficulty == DIFFICULTY_MEDIUM; }},
    };
    // A copy, not the pointer, because the rows below change the settings it points to.
    const SessionSettings defaults = *session_settings();
    EXPECT_EQ(defaults.start_lives, -1);
    EXPECT_EQ(defaults.physics.max_fall, 192);
    EXPECT_TRUE(defaults.interpolate);
    for (const Case &c : cases) {
        // EXPECT, not ASSERT: a failing row must not leave the test before the defaults are
        // restored.
        EXPECT_EQ(session_config_key(c.section, c.key, c.value), c.taken) << c.key << " = " << c.value;
        EXPECT_TRUE(c.check(*session_settings())) << c.key << " = " << c.value;
    }
    *session_settings() = defaults;
}
