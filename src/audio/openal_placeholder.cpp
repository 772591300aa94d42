namespace ferro_audio_placeholder {}
