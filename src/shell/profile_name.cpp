/*
 * Tests a profile name against one rule after another and returns the sentence for the first rule
 * it breaks.
 */
#include "shell/profile_name.h"

#include <string_view>

std::string ProfileNameProblem(const std::string& name) {
  if (name.empty()) return "The profile name is empty.";
  if (name.size() > kMaxProfileNameBytes)
    return "A profile name may be at most " + std::to_string(kMaxProfileNameBytes) + " bytes long.";
  if (name.find("..") != std::string::npos) return "A profile name may not contain \"..\".";
  // Bytes are taken as unsigned: as signed chars, the UTF-8 bytes from 128 up would be negative
  // and count as control characters.
  for (const unsigned char c : name) {
    if (c < 32 || c == 127) return "A profile name may not contain control characters (such as Tab).";
    // Characters no file name may hold on the systems the game has run on.
    if (std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return std::string("A profile name may not contain any of / \\ : * ? \" < > | (it contains ") +
             static_cast<char>(c) + ").";
  }
  return {};
}
