// A model provider on 127.0.0.1 for tests: it records every request as it
// came over the wire and answers each with a scripted reply, which can fail
// the ways real services fail (error statuses, a reset, a stall, a stream
// cut short).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fake {

struct Received {
  std::string request_line;  // "POST /v1/chat/completions HTTP/1.1"
  std::string method, path;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent
  std::string body;
  std::chrono::steady_clock::time_point first_byte;  // when the request's first byte was read
  std::optional<std::string> header(std::string_view name) const;  // any letter case
};

class Reply {
 public:
  // A whole answer with its length.
  static Reply whole(int status, std::string body, std::string content_type = "application/json");
  // The head of a chunked answer; add chunks, pauses and an ending.
  static Reply stream(int status = 200, std::string content_type = "text/event-stream");
  // Server-sent events: each of DATA as one "data: ...\n\n" chunk, then the end.
  static Reply events(const std::vector<std::string>& data, std::chrono::milliseconds gap = {});

  Reply& chunk(std::string bytes);
  Reply& pause(std::chrono::milliseconds how_long);
  Reply& end();    // the last chunk: the body is complete
  Reply& cut();    // close without the last chunk
  Reply& reset();  // close with a TCP reset

  // Closes with a reset before any answer.
  static Reply refuse();

 private:
  friend class Server;
  enum class Kind { Write, Pause, Close, Reset };
  struct Step {
    Kind kind;
    std::string bytes;
    std::chrono::milliseconds pause{};
  };
  std::vector<Step> steps_;
  bool keep_open_ = true;
};

using Handler = std::function<Reply(const Received&)>;

// The data of one OpenAI-style stream event that adds TEXT to the answer.
std::string chat_delta(std::string_view text);

class Server {
 public:
  explicit Server(Handler handler = {}, std::uint16_t port = 0);  // 0: any free port
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool listening() const { return fd_ >= 0; }
  std::uint16_t port() const { return port_; }
  std::string origin() const;  // "http://127.0.0.1:PORT"

  void set_handler(Handler handler);
  std::vector<Received> received();
  // Waits until COUNT requests have arrived; false after TIMEOUT.
  bool wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  int connections() const { return connections_.load(); }

 private:
  void accept_loop();
  void serve(int client);

  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable arrived_;
  Handler handler_;
  std::vector<Received> received_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A server that answers with queued replies in turn, and with a 500 once
// they run out.
class Scripted {
 public:
  Scripted() : server_([this](const Received&) { return next(); }) {}
  void queue(Reply reply);
  Server& server() { return server_; }

 private:
  Reply next();
  std::mutex mutex_;
  std::vector<Reply> replies_;
  std::size_t served_ = 0;
  Server server_;
};

}  // namespace fake
