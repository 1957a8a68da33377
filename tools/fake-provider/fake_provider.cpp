/*
 * Implements the loopback test server. An acceptor thread polls the listening socket and starts
 * one thread for each connection. Each connection thread parses requests from a buffer kept across
 * requests, records them under mutex_, gets a Reply from the current handler, and plays that
 * reply's steps in order. A Reply is a list of steps: bytes to write, pauses, a plain close or a
 * reset. keep_open_ decides whether the connection waits for another request. stopping_ is shared
 * by all threads and is checked while reading, pausing and writing, so the destructor's joins can
 * finish.
 */
#include "tools/fake-provider/fake_provider.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace fake {
namespace {

// The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Any status missing from this list still gets a reason phrase, "Status", so the status line keeps
// its three parts.
std::string_view reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// send can write less than asked, so it loops until all bytes are out. MSG_NOSIGNAL turns a closed
// peer into an error return instead of SIGPIPE.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads one request; false when the peer closed or the server stops.
bool read_request(int fd, std::string& pending, Received& out, const std::atomic<bool>& stopping) {
  // fill polls in 100 ms slices so that stopping is noticed between them. Each call appends what
  // one recv returned and reports false on close, error or stop.
  auto fill = [&]() {
    for (;;) {
      if (stopping) return false;
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, 100);
      if (r < 0) return false;
      if (r == 0) continue;
      char buf[8192];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      pending.append(buf, static_cast<std::size_t>(n));
      return true;
    }
  };
  // pending may already hold the start of the next request from an earlier read, so it only reads
  // first when pending is empty. first_byte is stamped once some byte is available.
  if (pending.empty() && !fill()) return false;
  out.first_byte = std::chrono::steady_clock::now();
  std::size_t head_end;
  // The head ends at the first blank line. Everything after it stays in pending for the body or
  // the next request.
  while ((head_end = pending.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) return false;
  std::string head = pending.substr(0, head_end);
  pending.erase(0, head_end + 4);
  std::size_t line_end = head.find("\r\n");
  out.request_line = head.substr(0, line_end);
  // Method is the text before the first space, and path lies between the first and last spaces.
  // For example, "POST /v1/chat/completions HTTP/1.1" gives "POST" and "/v1/chat/completions".
  auto sp1 = out.request_line.find(' ');
  auto sp2 = out.request_line.rfind(' ');
  out.method = out.request_line.substr(0, sp1);
  out.path = out.request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::size_t length = 0;
  // at always points at the CRLF that comes before a header line. The walk ends after the last
  // line, when no further CRLF is found.
  for (std::size_t at = line_end; at != std::string::npos && at < head.size();) {
    std::size_t next = head.find("\r\n", at + 2);
    std::string line = head.substr(at + 2, (next == std::string::npos ? head.size() : next) - at - 2);
    at = next;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // The header name is matched in any letter case. Without Content-Length the body is empty.
    if (lower(name) == "content-length") length = std::stoul(value);
    out.headers.emplace_back(std::move(name), std::move(value));
  }
  // Only length bytes are taken as body. Any bytes after them stay in pending for the next request
  // on this connection.
  while (pending.size() < length)
    if (!fill()) return false;
  out.body = pending.substr(0, length);
  pending.erase(0, length);
  return true;
}

}  // namespace

// Both names are lowered before comparing, and the first matching header wins.
std::optional<std::string> Received::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (lower(n) == lower(name)) return v;
  return std::nullopt;
}

// The head, including Content-Length from body.size(), and the body go out as one write step.
Reply Reply::whole(int status, std::string body, std::string content_type) {
  Reply r;
  r.steps_.push_back({Kind::Write,
                      fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n\r\n{}", status,
                                  reason(status), content_type, body.size(), body)});
  return r;
}

// Only the head is written here. The chunked framing means the body must end with end() or be
// closed by cut() or reset().
Reply Reply::stream(int status, std::string content_type) {
  Reply r;
  r.steps_.push_back({Kind::Write, fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nTransfer-Encoding: chunked\r\n\r\n",
                                               status, reason(status), content_type)});
  return r;
}

// Produces {"choices":[{"delta":{"content":TEXT}}]}, with text escaped by the JSON library.
std::string chat_delta(std::string_view text) {
  return nlohmann::json{{"choices", {{{"delta", {{"content", text}}}}}}}.dump();
}

// With a nonzero gap, a pause comes before every event, including the first one.
Reply Reply::events(const std::vector<std::string>& data, std::chrono::milliseconds gap) {
  Reply r = stream();
  for (const auto& d : data) {
    if (gap.count()) r.pause(gap);
    r.chunk("data: " + d + "\n\n");
  }
  return r.end();
}

Reply& Reply::chunk(std::string bytes) {
  // An empty chunk is skipped because a zero-size chunk would mark the end of the body.
  if (!bytes.empty()) steps_.push_back({Kind::Write, fmt::format("{:x}\r\n{}\r\n", bytes.size(), bytes)});
  return *this;
}
Reply& Reply::pause(std::chrono::milliseconds how_long) {
  steps_.push_back({Kind::Pause, {}, how_long});
  return *this;
}
Reply& Reply::end() {
  steps_.push_back({Kind::Write, "0\r\n\r\n"});
  return *this;
}
// cut and reset clear keep_open_, so serve closes the connection after this reply instead of
// reading another request.
Reply& Reply::cut() {
  steps_.push_back({Kind::Close, {}});
  keep_open_ = false;
  return *this;
}
Reply& Reply::reset() {
  steps_.push_back({Kind::Reset, {}});
  keep_open_ = false;
  return *this;
}
// The reply holds only a reset step, so the client gets no status line at all.
Reply Reply::refuse() {
  Reply r;
  return r.reset();
}

// On any failure fd_ stays -1, listening() reports false and no acceptor thread is started.
Server::Server(Handler handler, std::uint16_t port) : handler_(std::move(handler)) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return;
  }
  // When port 0 was asked for, the kernel chose the port, and getsockname reads it back.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  fd_ = fd;
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The acceptor is joined first so that no new connection threads are added. The threads are then
// moved out under the lock and joined outside it, because each one takes mutex_ in serve.
Server::~Server() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string Server::origin() const { return fmt::format("http://127.0.0.1:{}", port_); }

void Server::set_handler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::vector<Received> Server::received() {
  std::lock_guard lock(mutex_);
  return received_;
}

// The predicate is rechecked on each notify from serve, and the result is false only if count is
// still not reached when timeout runs out.
bool Server::wait_for(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

void Server::accept_loop() {
  while (!stopping_) {
    pollfd p{fd_, POLLIN, 0};
    // The 50 ms poll lets the loop see stopping_ even when no client connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // connections_ counts accepted connections, not requests, so tests can tell a reused
    // connection from a new one.
    ++connections_;
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, client] { serve(client); });
  }
}

void Server::serve(int client) {
  std::string pending;
  for (;;) {
    Received request;
    // pending lives across the loop, so pipelined bytes are kept for the next request.
    if (!read_request(client, pending, request, stopping_)) break;
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      received_.push_back(request);
      // The handler is copied under the lock and called outside it, so set_handler can swap it
      // while a reply is being built.
      handler = handler_;
    }
    arrived_.notify_all();
    Reply reply = handler ? handler(request) : Reply::whole(404, R"({"error":{"message":"no handler"}})");
    bool open = true;
    for (const auto& step : reply.steps_) {
      if (step.kind == Reply::Kind::Write) {
        open = write_all(client, step.bytes);
      } else if (step.kind == Reply::Kind::Pause) {
        // The pause sleeps in 10 ms steps so that stopping_ cuts a long stall short.
        for (auto waited = std::chrono::milliseconds(0); waited < step.pause && !stopping_;
             waited += std::chrono::milliseconds(10))
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else if (step.kind == Reply::Kind::Reset) {
        // SO_LINGER with a zero timeout makes the close below send a TCP reset instead of a normal
        // close.
        linger hard{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        open = false;
      } else {
        open = false;
      }
      if (!open || stopping_) break;
    }
    // A reply that ended without cut or reset keeps the connection open for the next request.
    if (!open || !reply.keep_open_ || stopping_) break;
  }
  ::close(client);
}

void Scripted::queue(Reply reply) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(reply));
}

// served_ moves past each reply as it is handed out, so every queued reply is used once, in order,
// and every later request gets the 500.
Reply Scripted::next() {
  std::lock_guard lock(mutex_);
  if (served_ == replies_.size()) return Reply::whole(500, R"({"error":{"message":"script ran out"}})");
  return replies_[served_++];
}

}  // namespace fake
