#pragma once
// The frame loop: one logic tick and one frame, in the fixed order of the game.
#include <cstdint>
#include <string>

#include "app/screens.h"

struct Game;

// One logic tick and one frame (the timer's process and render handlers).
void AsphyreTimer1Process(Game& g);
void AsphyreTimer1Render(Game& g);

// One idle pass of the frame timer at `now_us`: a frame, then the backlog of
// ticks. Exceptions are reported and the game returns to the main menu.
// Returns the ticks run.
int IdlePass(Game& g, int64_t now_us);

// Reports an exception that escaped a tick or a frame.
void HandleException(Game& g, const std::string& message);
