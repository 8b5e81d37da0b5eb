// Progress kept without asking: a level start writes the continue point, CONTINUE after a quit
// starts the furthest level with the lives and bonus the player had there, a continue point the
// game could not have written is refused, and a game with other level files keeps saves of its own.
#include "game/progress.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "front_fixture.h"
#include "play_fixture.h"
#include "game/save.h"
#include "game/session.h"
#include "game/settings.h"

namespace {

Session session;  // large: kept out of the stack

const char *selected_entry() { return session.front.menu.entries[session.front.menu.selected]; }

class ProgressTest : public FrontTest {
protected:
    void TearDown() override {
        session_free(&session);
        assets_load(demo().c_str());
    }
    static std::string demo() { return std::string(lumbrel_build_dir()) + "/game"; }

    static void tick(std::initializer_list<int> pressed = {}) {
        update(pressed);
        session_tick(&session);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    static void through_fade() {
        for (int n = 0; session.pending_transition != TRANSITION_NONE && n < 100; ++n) tick();
    }
    // From the title to the main menu, as a player starts the program.
    static void start(const SessionSettings &settings) {
        ASSERT_TRUE(session_init(&session, settings, 0));
        tick({ACTION_ACTION});
        through_fade();
        tick({ACTION_ACTION});
        through_fade();
        ASSERT_EQ(session.state, STATE_MAIN_MENU);
    }
    // Through the level's introduction into play (the bonus tallied into lives on the way).
    static void through_intro() {
        ASSERT_EQ(session.state, STATE_INTRO);
        for (int i = 0; i < 400 && session.state == STATE_INTRO; ++i) tick({ACTION_ACTION});
        through_fade();
        ASSERT_EQ(session.state, STATE_PLAYING);
    }
    // The hero on the level's finish with no boss left, then on until the next level plays.
    static void finish_level() {
        put_hero_on_finish(session.play.world);
        tick();
        ASSERT_EQ(session.play.substate, PLAY_COMPLETE);
        for (int i = 0; i < 2000 && session.state != STATE_INTRO; ++i) tick();
        through_fade();
    }
    static SessionSettings saving_into(const TempDir &dir) {
        SessionSettings settings = *session_settings();
        settings.saves = true;
        SDL_strlcpy(settings.save_dir, dir.path.c_str(), sizeof settings.save_dir);
        return settings;
    }
};

}  // namespace

// A new game, level 1 finished, the program quit on level 2 without a quick save: the next start
// offers CONTINUE, which starts level 2 with the lives and bonus the player had at its start.
TEST_F(ProgressTest, ContinueAfterAQuitStartsTheFurthestLevelWithItsLivesAndBonus) {
    TempDir dir;
    const SessionSettings settings = saving_into(dir);
    start(settings);
    EXPECT_STREQ(selected_entry(), "START GAME");
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    through_intro();
    EXPECT_EQ(session.play.world.level.list_index, 0);
    session.play.lives = 5;    // what level 1 left the player with
    session.play.bonus = 23;   // two lives' worth and 3, tallied at level 2's introduction
    finish_level();
    through_intro();
    ASSERT_EQ(session.play.world.level.list_index, 1);
    const int32_t lives = session.play.lives, bonus = session.play.bonus;
    EXPECT_EQ(lives, 7);
    EXPECT_EQ(bonus, 3);
    EXPECT_FALSE(session.saves.has_quick_save);
    const std::string path = session.saves.path;
    ASSERT_TRUE(std::filesystem::exists(path)) << "no file after a level start";
    session.play.lives = 1;  // lost on level 2 before the quit: not what CONTINUE gives
    session.play.bonus = 0;
    ticks(30);
    session_free(&session);  // QUIT

    start(settings);
    ASSERT_STREQ(selected_entry(), "CONTINUE");
    tick({ACTION_ACTION});
    through_fade();
    through_intro();
    EXPECT_EQ(session.play.world.level.list_index, 1);
    EXPECT_EQ(session.play.lives, lives);
    EXPECT_EQ(session.play.bonus, bonus);
    EXPECT_EQ(session.play.energy, game_rules().start_energy);

    // Going back to level 1 (a new game) keeps the furthest level as the continue point.
    session_free(&session);
    start(settings);
    tick({ACTION_DOWN});
    ASSERT_STREQ(selected_entry(), "START GAME");
    tick({ACTION_ACTION});
    through_fade();
    through_intro();
    EXPECT_EQ(session.play.world.level.list_index, 0);
    SaveFile f{};
    ASSERT_EQ(save_read_file(path.c_str(), session.saves.identity, &f), SAVE_OK);
    EXPECT_EQ(f.progress.level, 1);
    EXPECT_EQ(f.progress.lives, lives);
    EXPECT_EQ(f.progress.bonus, bonus);
}

// A continue point the game could not have written (a level past the list, before it, or far
// beyond) is refused with its reason: no CONTINUE, nothing played as level 1 in its place.
TEST_F(ProgressTest, AContinuePointOutsideTheLevelListIsRefused) {
    TempDir dir;
    const SessionSettings settings = saving_into(dir);
    start(settings);
    const std::string path = session.saves.path;
    const uint64_t identity = session.saves.identity;
    session_free(&session);
    struct Case {
        int32_t level, lives, bonus;
        std::string reason;
    };
    const std::string levels = " outside 0.." + std::to_string(level_count() - 1);
    const Case cases[] = {
        {INT_MAX, 2, 0, "continue level 2147483647" + levels},
        {level_count(), 2, 0, "continue level " + std::to_string(level_count()) + levels},
        {-1, 2, 0, "continue level -1" + levels},
        {1, -1, 0, "continue lives -1 outside 0..9"},
        {1, 1000000, 0, "continue lives 1000000 outside 0..9"},
        {1, 2, -5, "continue bonus -5 outside 0..99999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        SaveFile f{};
        f.progress = {c.level, c.lives, c.bonus};
        const std::vector<uint8_t> bytes = save_encode(f, identity);
        ASSERT_TRUE(save_write_file(path.c_str(), bytes.data(), bytes.size()));
        LogCapture log;
        start(settings);
        EXPECT_TRUE(log.contains(c.reason));
        EXPECT_STREQ(session.front.message, "The save can't be used: damaged");
        EXPECT_EQ(session.front.menu.count, 4);  // no CONTINUE
        EXPECT_STREQ(selected_entry(), "START GAME");
        EXPECT_EQ(session.saves.progress.level, -1);
        session_free(&session);
    }
}

// Two games with the same VEQ.COM and different level files keep separate saves: neither is
// offered the other's CONTINUE, and each finds its own again.
TEST_F(ProgressTest, AGameWithOtherLevelFilesKeepsSavesOfItsOwn) {
    TempDir dir, edited;
    for (const auto &entry : std::filesystem::directory_iterator(demo()))
        std::filesystem::copy_file(entry.path(), edited.file(entry.path().filename().string()));
    std::vector<uint8_t> level = read_bytes(edited.file("LEVEL3.SQZ"));
    ASSERT_FALSE(level.empty());
    level.back() ^= 0x01;  // the edit: one byte of a level file
    write_bytes(edited.file("LEVEL3.SQZ"), level);

    const SessionSettings settings = saving_into(dir);
    start(settings);
    const uint64_t demo_identity = session.saves.identity;
    tick({ACTION_ACTION});  // START GAME: level 1 starts, the demo's continue point is written
    through_fade();
    through_intro();
    session_free(&session);

    ASSERT_TRUE(assets_load(edited.path.c_str()));
    start(settings);
    EXPECT_NE(session.saves.identity, demo_identity);
    EXPECT_EQ(session.front.menu.count, 4) << "the edited game is offered the demo's CONTINUE";
    EXPECT_STREQ(session.front.message, "");
    tick({ACTION_ACTION});  // START GAME in the edited game
    through_fade();
    through_intro();
    session_free(&session);

    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);  // one save for each game

    ASSERT_TRUE(assets_load(demo().c_str()));
    start(settings);
    EXPECT_EQ(session.saves.identity, demo_identity);
    EXPECT_STREQ(selected_entry(), "CONTINUE");
}

// A save of a newer Lumbrel is refused and never written over: a level start and a quick save
// leave it as it was, for that version to read again.
TEST_F(ProgressTest, ANewerVersionsSaveIsNeverWrittenOver) {
    TempDir dir;
    const SessionSettings settings = saving_into(dir);
    start(settings);
    const std::string path = session.saves.path;
    SaveFile f{};
    f.progress = {3, 2, 0};
    std::vector<uint8_t> newer = save_encode(f, session.saves.identity);
    newer[8] = SAVE_VERSION + 1;
    uint32_t crc = 0xFFFFFFFFu;  // its own checksum over the new version
    for (size_t i = 0; i + 4 < newer.size(); ++i) {
        crc ^= newer[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (int b = 0; b < 4; ++b) newer[newer.size() - 4 + b] = static_cast<uint8_t>(crc >> (8 * b));
    ASSERT_TRUE(write_bytes(path, newer));
    session_free(&session);

    start(settings);
    EXPECT_STREQ(session.front.message, "The save can't be used: made by a newer version");
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    through_intro();
    ticks(5);
    EXPECT_FALSE(session_quick_save(&session));
    EXPECT_STREQ(session.shown.flash, "SAVE FAILED");
    EXPECT_EQ(read_bytes(path), newer);
}

// A restart of the furthest level (RESTART LEVEL on the pause menu) is a start of it too: the
// continue point takes the lives and bonus the player restarts with, not those of the first start.
TEST_F(ProgressTest, ARestartOfTheFurthestLevelMovesTheContinuePointToItsLivesAndBonus) {
    TempDir dir;
    start(saving_into(dir));
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    through_intro();
    const std::string path = session.saves.path;
    const int32_t lives = session.play.lives;
    ASSERT_GE(lives, 2);
    session.play.lives = lives - 1;  // one lost before the restart
    session.play.bonus = 17;
    tick({ACTION_PAUSE});
    ASSERT_EQ(session.state, STATE_PAUSE);
    tick({ACTION_DOWN});  // RESTART LEVEL
    tick({ACTION_ACTION});
    through_fade();
    ASSERT_EQ(session.state, STATE_PLAYING);
    SaveFile f{};
    ASSERT_EQ(save_read_file(path.c_str(), session.saves.identity, &f), SAVE_OK);
    EXPECT_EQ(f.progress.level, 0);
    EXPECT_EQ(f.progress.lives, lives - 1);
    EXPECT_EQ(f.progress.bonus, 17);
}

// A quick save is kept through the next run's start of its own level (START GAME on level 1 with
// a quick save made in level 1): only leaving its level drops it.
TEST_F(ProgressTest, AQuickSaveOutlivesAStartOfItsLevelInTheNextRun) {
    TempDir dir;
    const SessionSettings settings = saving_into(dir);
    start(settings);
    tick({ACTION_ACTION});  // START GAME
    through_fade();
    through_intro();
    ticks(5);
    ASSERT_TRUE(session_quick_save(&session));
    const std::string path = session.saves.path;
    session_free(&session);  // QUIT

    start(settings);
    ASSERT_STREQ(selected_entry(), "CONTINUE");
    tick({ACTION_DOWN});
    ASSERT_STREQ(selected_entry(), "START GAME");
    tick({ACTION_ACTION});
    through_fade();
    through_intro();
    ASSERT_EQ(session.play.world.level.list_index, 0);
    SaveFile f{};
    ASSERT_EQ(save_read_file(path.c_str(), session.saves.identity, &f), SAVE_OK);
    EXPECT_TRUE(f.has_quick_save);
    EXPECT_TRUE(session.saves.has_quick_save);
}
