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
  // Replays: the shipped data and the game's headless runner (default: beside
  // the server), verifier workers in this process, and each run's limits.
  std::string data, headless;
  int verifiers = 1;
  bool verify_only = false;  // no requests: only take checks from a shared PostgreSQL
  int replay_seconds = 120;
  int replay_memory_mb = 1024;
};

// Fills `out` from the arguments after the program name. Returns an empty
// text, or what is wrong (an unknown option, a missing value, a value out of its range).
std::string ParseServerOptions(const std::vector<std::string>& args, ServerOptions& out);
