#pragma once
struct Game;

void InitMusic(Game& g);
void PlayMenuMusic(Game& g);
void ToggleMenuMusic(Game& g);
void PlayFirstTheme(Game& g);
void PlayMissionTheme(Game& g);
