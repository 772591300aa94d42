/*
 * Keeps only a message's text; its title and error flag go to stderr.
 */
#include "engine/null_platform.h"

#include <cstdio>

void NullPlatform::ShowMessageBox(const std::string& title, const std::string& text, bool error) {
  messages.push_back(text);
  std::fprintf(stderr, "%s%s: %s\n", error ? "error: " : "", title.c_str(), text.c_str());
}
