#pragma once
// What a screen may ask of the screen switch. The request only starts the
// fade; the game's frame loop makes the switch when the picture is black.
#include "shell/game_state.h"

struct Game;

void RequestTransition(Game& g, TransitionTarget target);
void ClearMouseButtons(Game& g);
