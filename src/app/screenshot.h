#pragma once
// F12: the picture as the player sees it, saved as PNG.
#include <string>

struct Game;

// Saves the last presented frame under the user's folder ("screenshots/")
// and says where in the console. Returns the file written, empty on failure.
std::string TakeScreenshot(Game& g);
// The note a screenshot leaves on screen for a moment, naming its file; once a frame.
void DrawNote(Game& g);
