/*
 * Wraps libcurl in a client whose send runs one blocking transfer per call and reports to an
 * HttpSink. The sink first gets the status, then the body pieces, and keep_waiting can cancel the
 * transfer. Every transfer shares one libcurl share handle, built in the constructor, so
 * connections, DNS answers and TLS sessions are reused across calls and threads. Each kind of
 * shared data has its own mutex. Failures come back as an HttpError whose kind separates connect,
 * prepare and transfer problems, while a cancelled transfer is an outcome rather than an error.
 * fetch buffers a whole body, and http_client() holds one process-wide client.
 */
#include "app/engine/http_client.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <curl/curl.h>
#include <fmt/core.h>

namespace engine {

// The connection, DNS and TLS-session caches, shared by every transfer.
struct HttpClient::Shared {
  CURLSH* share = nullptr;
  // One mutex per libcurl lock-data kind, indexed by the curl_lock_data value, so work on the
  // connection cache does not block DNS lookups.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // The requested access mode is ignored: shared and exclusive requests both take the mutex
    // exclusively.
    static_cast<Shared*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Shared*>(self)->locks[data].unlock(); }
};

namespace {

void global_init() {
  // A function-local static runs the initializer once, even with concurrent first callers. Failure
  // aborts, because no client can work without it.
  static const bool done = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      std::fputs("Failed to build the HTTP client: curl_global_init\n", stderr);
      std::abort();
    }
    return true;
  }();
  (void)done;
}

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Transfer {
  CURL* easy;
  const HttpSink* sink;
  // Limits on_status to a single call, although header, write and the end of send may each try.
  bool status_told = false;
  // Set when the sink asked to stop, so send reports a cancelled outcome instead of the libcurl
  // error that follows.
  bool stopped = false;

  void tell_status() {
    if (status_told) return;
    status_told = true;
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (sink->on_status) sink->on_status(static_cast<int>(code));
  }

  // The blank line after the headers of the final response.
  static std::size_t header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (line == "\r\n" || line == "\n") {
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      // Only a final status counts: an interim 1xx response also ends in a blank line, and its
      // code is skipped.
      if (code >= 200) t->tell_status();
    }
    return n;
  }

  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(self);
    // A nonzero return makes libcurl abort the transfer. This callback is installed only when
    // keep_waiting is set.
    if (t->sink->keep_waiting && !t->sink->keep_waiting()) {
      t->stopped = true;
      return 1;
    }
    return 0;
  }

  static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    // Reports the status before the first body piece, so on_status always precedes on_body.
    t->tell_status();
    const std::size_t n = size * count;
    if (t->sink->on_body && !t->sink->on_body(std::string_view(data, n))) {
      t->stopped = true;
      // Makes libcurl abort with a write error, which send then treats as a cancel because stopped
      // is set.
      return CURL_WRITEFUNC_ERROR;
    }
    return n;
  }
};

bool connect_failure(CURLcode code) {
  switch (code) {
    // These are classed as connect failures; a time-out is sorted out separately in send.
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return true;
    default:
      return false;
  }
}

bool prepare_failure(CURLcode code) {
  // Errors in the request itself rather than in the network.
  return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_BAD_FUNCTION_ARGUMENT;
}

// Header values end up on their own line of the request: a line break or a
// NUL inside one would forge headers of its own.
bool header_value_ok(std::string_view value) {
  for (unsigned char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

}  // namespace

HttpClient::HttpClient(HttpLimits limits) : limits_(limits), shared_(std::make_unique<Shared>()) {
  global_init();
  shared_->share = curl_share_init();
  if (!shared_->share) {
    std::fputs("Failed to build the HTTP client: curl_share_init\n", stderr);
    std::abort();
  }
  curl_share_setopt(shared_->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
  curl_share_setopt(shared_->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
  curl_share_setopt(shared_->share, CURLSHOPT_USERDATA, shared_.get());
  curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

// Releases the share handle. shared_ then frees the struct and its mutexes after this body runs.
HttpClient::~HttpClient() { curl_share_cleanup(shared_->share); }

std::expected<HttpOutcome, HttpError> HttpClient::send(const HttpRequest& request, const HttpSink& sink) const {
  // The deleter frees the handle on every return path.
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return std::unexpected(HttpError{HttpFailure::Prepare, "could not start a transfer"});
  CURL* h = easy.get();

  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto add = [&](const std::string& line) {
    curl_slist* longer = curl_slist_append(headers.get(), line.c_str());
    if (!longer) return false;
    (void)headers.release();  // the list keeps its head; LONGER is that head
    headers.reset(longer);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    // Names and values are both checked. One bad header fails the whole request before anything is
    // sent.
    if (!header_value_ok(name) || !header_value_ok(value))
      return std::unexpected(HttpError{HttpFailure::Prepare, fmt::format("invalid value for header {}", name)});
    if (!add(fmt::format("{}: {}", name, value)))
      return std::unexpected(HttpError{HttpFailure::Prepare, "out of memory"});
  }
  // No 100-continue round trip before a large body.
  if (!add("Expect:")) return std::unexpected(HttpError{HttpFailure::Prepare, "out of memory"});

  // libcurl writes its detailed message here on failure. The buffer starts zero-filled so an empty
  // message can be detected.
  char error[CURL_ERROR_SIZE] = {};
  Transfer transfer{h, &sink};
  curl_easy_setopt(h, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Lumiro");
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
  // A per-request timeout replaces the client-wide limit for the whole transfer.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.value_or(limits_.whole).count()));
  curl_easy_setopt(h, CURLOPT_MAXAGE_CONN, static_cast<long>(limits_.idle.count()));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals, which matters when transfers run on several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed; a 3xx status reaches the caller as it is.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (sink.keep_waiting) {
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  }
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  if (request.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl reads these bytes without copying them, so request.body must outlive perform, and it
    // does because request is borrowed for the whole call. The explicit size lets a body contain
    // NUL bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    // Any method other than HEAD or POST is sent as GET.
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode code = curl_easy_perform(h);
  // Checked before the result code, because a stop requested by the sink also makes perform fail.
  if (transfer.stopped) return HttpOutcome{0, true};
  if (code != CURLE_OK) {
    std::string text = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    HttpFailure kind = connect_failure(code)   ? HttpFailure::Connect
                       : prepare_failure(code) ? HttpFailure::Prepare
                                               : HttpFailure::Transfer;
    // A time-out before the connection stood is a failure to connect.
    if (code == CURLE_OPERATION_TIMEDOUT) {
      curl_off_t connect_time = 0;
      curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connect_time);
      // A connect time of zero means no connection was ever made.
      if (connect_time == 0) kind = HttpFailure::Connect;
    }
    return std::unexpected(HttpError{kind, std::move(text)});
  }
  // Covers responses for which neither callback reported; status_told prevents a second report.
  transfer.tell_status();
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return HttpOutcome{static_cast<int>(status), false};
}

std::expected<HttpClient::Response, HttpError> HttpClient::fetch(const HttpRequest& request) const {
  Response response;
  HttpSink sink;
  sink.on_body = [&](std::string_view piece) {
    response.body.append(piece);
    return true;
  };
  // With no keep_waiting or on_status set, the transfer runs to completion or error and the whole
  // body is collected in memory.
  auto outcome = send(request, sink);
  if (!outcome) return std::unexpected(outcome.error());
  response.status = outcome->status;
  return response;
}

const HttpClient& http_client() {
  // Built once on first use and shared by every caller afterwards.
  static const HttpClient client;
  return client;
}

}  // namespace engine
