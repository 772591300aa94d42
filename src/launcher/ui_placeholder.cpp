namespace ferro_launcher_placeholder {}
