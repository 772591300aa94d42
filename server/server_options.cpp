/*
 * Turns the command line into a ServerOptions in one pass: a switch just sets its bool, while a
 * text or number option also takes the argument after it. Numbers are looked up in a table that
 * holds each one's range and the member it fills. The first wrong argument ends the pass with its
 * message, and what came before it is already in the output.
 */
#include "server_options.h"

#include <charconv>
#include <cstdint>

namespace {

// A row points to a member of ServerOptions or of its ServerConfig, so a new number needs only a
// new row in the table.
struct IntOption {
  const char* name;
  int64_t low, high;
  int ServerOptions::*field;  // one of these two is set
  int32_t ServerConfig::*config_field;
};

// What each number may be; a value outside is refused, never clamped or wrapped.
constexpr IntOption kIntOptions[] = {
    {"--port", 0, 65535, &ServerOptions::port, nullptr},
    {"--pg-connections", 1, 64, &ServerOptions::pg_connections, nullptr},
    {"--verifiers", 0, 64, &ServerOptions::verifiers, nullptr},
    {"--replay-seconds", 1, 3600, &ServerOptions::replay_seconds, nullptr},
    {"--replay-memory-mb", 64, 65536, &ServerOptions::replay_memory_mb, nullptr},
    {"--threads", 1, 512, nullptr, &ServerConfig::threads},
    {"--writes-per-minute", 0, 1'000'000, nullptr, &ServerConfig::writes_per_minute},
    {"--reads-per-minute", 0, 1'000'000, nullptr, &ServerConfig::reads_per_minute},
    {"--check-factor", INT32_MIN, INT32_MAX, nullptr, &ServerConfig::check_factor},
    {"--check-addend", INT32_MIN, INT32_MAX, nullptr, &ServerConfig::check_addend},
};

}  // namespace

std::string ParseServerOptions(const std::vector<std::string>& args, ServerOptions& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--trust-forwarded-for" || a == "--verify-only" || a == "--refuse-unverified") {
      if (a == "--trust-forwarded-for") out.config.trust_forwarded_for = true;
      if (a == "--verify-only") out.verify_only = true;
      if (a == "--refuse-unverified") out.config.accept_unverified = false;
      continue;
    }
    std::string* text = a == "--db"           ? &out.db
                        : a == "--listen"     ? &out.host
                        : a == "--token-file" ? &out.token_file
                        : a == "--data"       ? &out.data
                        : a == "--headless"   ? &out.headless
                                              : nullptr;
    const IntOption* number = nullptr;
    for (const IntOption& o : kIntOptions)
      if (a == o.name) number = &o;
    if (text == nullptr && number == nullptr) return "unknown option " + a;
    if (i + 1 >= args.size()) return a + " needs a value";
    // The value is taken whatever it looks like, so a negative number such as -5 for
    // --check-addend works. A repeated option keeps its last value.
    const std::string& value = args[++i];
    if (text != nullptr) {
      if (value.empty()) return a + " needs a value";
      *text = value;
      continue;
    }
    // Read as 64 bits so the range test sees the real number: 4294967376 for --port is refused,
    // not wrapped to 80. The test on `end` refuses a tail, as in 80x.
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || v < number->low || v > number->high)
      return a + " must be a whole number from " + std::to_string(number->low) + " to " + std::to_string(number->high) +
             ", not \"" + value + "\"";
    if (number->field != nullptr)
      out.*(number->field) = static_cast<int>(v);
    else
      out.config.*(number->config_field) = static_cast<int32_t>(v);
  }
  return {};
}
