/*
 * Maps a screen to a fixed text, a string literal that the caller never frees.
 */
#include "shell/game_state.h"

const char* GameScreenName(GameScreen s) {
  switch (s) {
    case GameScreen::MainMenu: return "MainMenu";
    case GameScreen::Mission: return "Mission";
    case GameScreen::Minigame1: return "Minigame1";
    case GameScreen::Minigame2: return "Minigame2";
    case GameScreen::Options: return "Options";
    case GameScreen::Credits: return "Credits";
    case GameScreen::FinalScene: return "FinalScene";
    case GameScreen::Editor: return "Editor";
    case GameScreen::VersusSetup: return "VersusSetup";
  }
  // Reached only by a number outside the enum, since the switch names every screen.
  return "Unknown";
}
