#pragma once
// The command line of ferrodune-scores, read apart from main so every refusal can be tested.
#include <string>
#include <vector>

#include "score_server.h"

struct ServerOptions {
  ServerConfig config;
  std::string db = "scores.sqlite";
  std::string host = "127.0.0.1";
  std::string token_file;
  int port = 8080;  // 0 picks a free port
  int pg_connections = 4;
};

// Fills `out` from the arguments after the program name. Returns an empty
// text, or what is wrong (an unknown option, a missing value, a value out of its range).
std::string ParseServerOptions(const std::vector<std::string>& args, ServerOptions& out);
