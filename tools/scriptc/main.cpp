// scriptc: checks a dialog script source and writes it into the data folder.
//   scriptc compile SOURCE.txt OUTPUT.txt
// A problem is printed as SOURCE:line: what, and nothing is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "world/dialog_check.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "compile") {
    std::cerr << "usage: scriptc compile SOURCE OUTPUT\n";
    return 2;
  }
  const std::string source = argv[2], output = argv[3];
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<ScriptProblem> problems = CheckDialogScript(text.str());
  for (const ScriptProblem& p : problems) std::cerr << source << ":" << p.line << ": " << p.what << "\n";
  if (!problems.empty()) return 1;
  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << StripScriptComments(text.str());
    if (!out.flush()) {
      std::cerr << temp << ": cannot be written\n";
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    std::cerr << output << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
