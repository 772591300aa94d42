#pragma once
// The screen switch: the fade transition a screen asked for, and what leaving
// and entering each screen does.
#include "frontend/screen_requests.h"
#include "shell/game_state.h"

struct Game;

void StepTransition(Game& g);
void UnloadMission(Game& g);

GameScreen ScreenForTarget(TransitionTarget t);
