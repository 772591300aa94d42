namespace ferro_formats_placeholder {}
