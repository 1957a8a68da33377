// The fake provider as a program, for tests that drive the real desktop
// program: an OpenAI-style chat service on 127.0.0.1 that streams one
// scripted answer a word at a time.
//   lumiro-fake-provider --port N --answer TEXT [--gap-ms N] [--log FILE]
// It prints "listening on PORT" once it accepts connections and runs until
// it is ended. With --log, each request is appended to FILE as one JSON line
// (method, path, body).
#include <fmt/core.h>
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fake-provider/fake_provider.hpp"

namespace {

using Json = nlohmann::json;

struct Options {
  std::uint16_t port = 0;
  std::string answer;
  int gap_ms = 200;
  std::string log;
};

bool number(std::string_view text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out >= 0;
}

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i], value = argv[i + 1];
    int n = 0;
    if (flag == "--port" && number(value, n) && n > 0 && n < 65536) {
      o.port = static_cast<std::uint16_t>(n);
    } else if (flag == "--answer") {
      o.answer = value;
    } else if (flag == "--gap-ms" && number(value, n)) {
      o.gap_ms = n;
    } else if (flag == "--log") {
      o.log = value;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || o.port == 0 || o.answer.empty()) return std::nullopt;
  return o;
}

// The answer in the model's wrapping, a word (with the spaces before it) a
// chunk.
std::vector<std::string> answer_events(std::string_view answer) {
  const std::string wrapped = fmt::format("<text>{}</text>", answer);
  std::vector<std::string> events;
  std::size_t start = 0;
  while (start < wrapped.size()) {
    std::size_t end = wrapped.find(' ', wrapped.find_first_not_of(' ', start));
    if (end == std::string::npos) end = wrapped.size();
    events.push_back(fake::chat_delta(std::string_view(wrapped).substr(start, end - start)));
    start = end;
  }
  events.push_back(Json{{"choices", {{{"delta", Json::object()}, {"finish_reason", "stop"}}}}}.dump());
  events.emplace_back("[DONE]");
  return events;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: lumiro-fake-provider --port N --answer TEXT [--gap-ms N] [--log FILE]\n");
    return 2;
  }
  // SIGTERM and SIGINT are taken by sigwait below, in every thread.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::mutex log_mutex;
  const std::vector<std::string> events = answer_events(options->answer);
  fake::Server server(
      [&](const fake::Received& r) {
        if (!options->log.empty()) {
          std::lock_guard lock(log_mutex);
          std::ofstream(options->log, std::ios::app)
              << Json{{"method", r.method}, {"path", r.path}, {"body", r.body}}.dump(-1, ' ', false,
                                                                                     Json::error_handler_t::replace)
              << '\n';
        }
        if (r.method == "POST" && r.path.ends_with("/chat/completions")) {
          return fake::Reply::events(events, std::chrono::milliseconds(options->gap_ms));
        }
        if (r.method == "GET" && r.path.ends_with("/models")) {
          return fake::Reply::whole(200, R"({"object":"list","data":[{"id":"fake-model","object":"model"}]})");
        }
        return fake::Reply::whole(404, R"({"error":{"message":"not found"}})");
      },
      options->port);
  if (!server.listening()) {
    std::fprintf(stderr, "lumiro-fake-provider: cannot listen on port %u\n", unsigned(options->port));
    return 1;
  }
  std::printf("listening on %u\n", unsigned(server.port()));
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}
