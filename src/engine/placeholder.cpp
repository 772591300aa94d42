namespace ferro_engine_placeholder {}
