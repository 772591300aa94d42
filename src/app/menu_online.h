#pragma once
// The online button of the main menu's score view. It reads the chosen map's
// file, which only the top floor may do for the menu.
struct Game;

// After "Show score" opened the view: whether the map offers the button.
void OfferMenuOnlineScores(Game& g);
// Sends the shown best table and the current result for the chosen map when the
// click is on the button; true when it took the click.
bool MenuOnlineScoreClick(Game& g);
