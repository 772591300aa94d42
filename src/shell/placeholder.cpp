namespace ferro_game_placeholder {}
