// The one HTTP client of the model calls: libcurl with a shared connection
// cache, so a warm-up's connection serves the request that follows it.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
  std::string method = "POST";  // "GET", "HEAD" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::string body;
  std::optional<std::chrono::milliseconds> timeout;  // replaces the client's whole-request limit
};

enum class HttpFailure : std::uint8_t {
  Connect,   // no connection could be established
  Prepare,   // the request could not be built (a bad header value, a bad URL)
  Transfer,  // failed or timed out after the connection stood
};

struct HttpError {
  HttpFailure kind;
  std::string message;  // the client's own description
};

struct HttpLimits {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds whole{180'000};
  std::chrono::seconds idle{90};  // pooled connections older than this are closed
};

// What one transfer hands its caller. `on_status` runs once, before the
// first body piece; a piece handler returning false stops the transfer,
// which then ends as a success (`Outcome::stopped`).
struct HttpSink {
  std::function<void(int status)> on_status;
  std::function<bool(std::string_view piece)> on_body;
  // Asked now and then while nothing arrives; false abandons the transfer
  // (also a `stopped` success), so a stalled reply nobody wants any more
  // does not hold its thread until the time-out.
  std::function<bool()> keep_waiting;
};

struct HttpOutcome {
  int status = 0;
  bool stopped = false;
};

class HttpClient {
 public:
  explicit HttpClient(HttpLimits limits = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const HttpLimits& limits() const { return limits_; }

  // Streams the response body into SINK. Blocks the calling thread.
  std::expected<HttpOutcome, HttpError> send(const HttpRequest& request, const HttpSink& sink) const;

  struct Response {
    int status = 0;
    std::string body;
  };
  // The whole response body in one piece.
  std::expected<Response, HttpError> fetch(const HttpRequest& request) const;

 private:
  struct Shared;
  HttpLimits limits_;
  std::unique_ptr<Shared> shared_;
};

// The process's client, built on first use with the standard limits.
const HttpClient& http_client();

}  // namespace engine
