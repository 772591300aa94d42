#pragma once
// The profile's display look and volumes, read at start-up and written by the
// options screen and the console.
struct Game;

void ReadDisplayLook(Game& g);
void WriteDisplayLook(Game& g);
void ReadVolumes(Game& g);
void WriteVolumes(Game& g);
