// Whether a folder holds a game this engine can play: its VEQ.COM unpacks, the level list it
// names is there and every file the engine reads decodes (the font, the sprites, the pictures
// and each level). Used before a host keeps files the player picked, and at start for them.
#pragma once
#include <cstddef>

// True when the game in dir can be played; otherwise false with the reason in reason. The game
// loaded before (if any) is loaded again afterwards, so the running game is left as it was.
bool game_check(const char *dir, char *reason, size_t capacity);
