namespace ferro_sdl_placeholder {}
