#pragma once
// Where code below the console sends the lines a player should see. The
// console implements it; the game context holds the one in use.
#include <string>

class ErrorReport {
 public:
  virtual ~ErrorReport() = default;
  // A plain line in the console and the log.
  virtual void PrintLine(const std::string& text) = 0;
  // An error line: red "Error: " in the console, "Error : " in the log.
  virtual void ReportError(const std::string& text) = 0;
};
