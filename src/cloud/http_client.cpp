#include "cloud/http_client.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <mutex>

#include "cloud/reply_head.hpp"
#include "cloud/transport_failure.hpp"
#include "cloud/transport_texts.hpp"
#include "cloud/trust_store.hpp"
#include "platform/descriptors.hpp"
#include "platform/sockets.hpp"
#include "platform/version.hpp"
#include "storage/ascii_case.hpp"

namespace cloud {
namespace {

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

// A transfer handle and the multi handle it runs in, which keeps its
// kept-alive connections between calls.
struct CurlHandle {
  std::unique_ptr<CURL, CurlEasyDeleter> easy;
  std::unique_ptr<CURLM, CurlMultiDeleter> multi;

  explicit operator bool() const { return easy && multi; }
};

struct CurlListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

const std::string kUserAgent = "TorvishLauncher/" + std::string(platform::kLauncherVersion);

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

CurlHandle new_curl_handle() {
  if (!curl_ready()) return {};
  // A multi handle opens a wake-up socket pair that is not close-on-exec;
  // libcurl offers no way to change that, so it is changed afterwards.
  const platform::CloseOnExecAfter marking;
  CurlHandle handle{.easy = {curl_easy_init(), {}}, .multi = {curl_multi_init(), {}}};
  marking.apply();
  return handle;
}

// Runs one transfer to its end in the handle's own multi handle.
CURLcode perform(const CurlHandle& handle) {
  CURL* easy = handle.easy.get();
  CURLM* multi = handle.multi.get();
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  for (int running = 1; running > 0;) {
    if (curl_multi_perform(multi, &running) != CURLM_OK ||
        (running > 0 && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
  }
  int left = 0;
  while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
  }
  curl_multi_remove_handle(multi, easy);
  return result;
}

// The host name as it stands in `url`, or the whole address when it names none.
std::string host_of(const std::string& url) {
  std::string host = url;
  CURLU* parts = curl_url();
  char* found = nullptr;
  if (parts != nullptr && curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parts, CURLUPART_HOST, &found, 0) == CURLUE_OK) {
    host = found;
    curl_free(found);
  }
  curl_url_cleanup(parts);
  return host;
}

AppError failure_of(TransportFault fault, const std::string& host, CURLcode code = CURLE_OK) {
  TransportFailure failure;
  failure.fault = fault;
  failure.host = host;
  failure.code = static_cast<int>(code);
  return AppError::message(transport_failure_text(failure));
}

Status append(CurlList& list, const std::string& line, const std::string& host) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) {
    return std::unexpected(failure_of(TransportFault::kOther, host, CURLE_OUT_OF_MEMORY));
  }
  list.release();
  list.reset(grown);
  return {};
}

bool has_line_break(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

Result<CurlList> header_list(const HttpRequest& request, const std::string& host) {
  CurlList list;
  for (const auto& header : request.headers) {
    // A line break would smuggle further headers into the request.
    if (header.name.empty() || has_line_break(header.name) || has_line_break(header.value) ||
        header.name.find(':') != std::string::npos) {
      return fail(fmt::format(transport_texts::kBadHeader, header.name));
    }
    // "Name;" is curl's way of sending a header with an empty value.
    const std::string line =
        header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    TRY(append(list, line, host));
  }
  // curl would otherwise add a form content type and a 100-continue wait.
  if (request.body && find_header(request.headers, "Content-Type") == nullptr) {
    TRY(append(list, "Content-Type:", host));
  }
  TRY(append(list, "Expect:", host));
  return list;
}

// One transfer's view of the sink: it finishes the head before the first body
// byte and keeps the sink's own error apart from curl's.
struct Transfer {
  BodySink& sink;
  ReplyHeadBuilder head;
  bool head_delivered = false;
  std::optional<AppError> sink_error;
  // An exception of the sink, kept until curl has returned: it must never
  // unwind through libcurl's C frames.
  std::exception_ptr thrown;

  bool deliver_head() {
    if (head_delivered) return true;
    head_delivered = true;
    if (auto accepted = sink.on_head(head.head()); !accepted) {
      sink_error = accepted.error();
      return false;
    }
    return true;
  }
};

// Runs one callback step; a thrown exception aborts the transfer (0 bytes
// taken) and is thrown again by the caller of curl.
template <class Step>
std::size_t without_unwinding(Transfer& transfer, Step step) noexcept {
  try {
    return step();
  } catch (...) {
    transfer.thrown = std::current_exception();
    return 0;
  }
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  return without_unwinding(transfer, [&]() -> std::size_t {
    if (transfer.head.add_line(std::string_view(data, bytes)) && !transfer.deliver_head()) return 0;
    return bytes;
  });
}

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  return without_unwinding(transfer, [&]() -> std::size_t {
    if (!transfer.deliver_head()) return 0;
    if (auto written = transfer.sink.on_data(std::string_view(data, bytes)); !written) {
      transfer.sink_error = written.error();
      return 0;
    }
    return bytes;
  });
}

// Collects a body in memory up to a limit.
class MemorySink final : public BodySink {
 public:
  MemorySink(std::size_t limit, std::string host) : limit_(limit), host_(std::move(host)) {}

  Status on_head(const HttpHead&) override { return {}; }
  Status on_data(std::string_view bytes) override {
    if (bytes.size() > limit_ - body_.size()) {
      TransportFailure failure;
      failure.fault = TransportFault::kTooLarge;
      failure.host = host_;
      failure.reply_limit_bytes = limit_;
      return fail(transport_failure_text(failure));
    }
    body_.append(bytes);
    return {};
  }
  std::string take() { return std::move(body_); }

 private:
  std::size_t limit_;
  std::string host_;
  std::string body_;
};

}  // namespace

struct HttpClient::Pool {
  std::uint64_t timeout_seconds = 0;
  HttpAgentConfig config;
  TrustFiles trust_files;
  std::mutex mutex;
  std::vector<CurlHandle> idle;

  CurlHandle take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CurlHandle handle = std::move(idle.back());
        idle.pop_back();
        // Options go back to their defaults; the live connections stay.
        curl_easy_reset(handle.easy.get());
        return handle;
      }
    }
    return new_curl_handle();
  }

  void give_back(CurlHandle handle) {
    std::lock_guard lock(mutex);
    idle.push_back(std::move(handle));
  }
};

namespace {

template <class Value>
void set(CURL* handle, CURLoption option, Value value, CURLcode& first_failure) {
  const CURLcode code = curl_easy_setopt(handle, option, value);
  if (first_failure == CURLE_OK) first_failure = code;
}

// libcurl's own sockets would be inherited by every child process started
// while a connection is open.
curl_socket_t open_close_on_exec_socket(void*, curlsocktype, curl_sockaddr* address) {
  auto socket = platform::open_socket(address->family, address->socktype, address->protocol);
  return socket ? *socket : CURL_SOCKET_BAD;
}

// Every new TLS connection checks its peer against the one shared store.
CURLcode use_trust_store(CURL*, void* ssl_context, void* store) {
  static_cast<const TrustStore*>(store)->install(ssl_context);
  return CURLE_OK;
}

// The player's text for a transfer that ended with `code`, with what the
// handle knows of it. Read before the handle goes back to the pool.
AppError transfer_error(CURL* curl, CURLcode code, const std::string& host,
                        std::uint64_t limit_seconds) {
  long verify_result = 0;
  curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify_result);
  TransportFailure failure{.fault = transport_fault(code, verify_result),
                           .host = host,
                           .limit_seconds = limit_seconds,
                           .missing_bytes = {},
                           .reply_limit_bytes = 0,
                           .code = static_cast<int>(code)};
  curl_off_t announced = -1;
  curl_off_t received = 0;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
      curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received) == CURLE_OK &&
      announced >= 0 && received < announced) {
    failure.missing_bytes = static_cast<std::uint64_t>(announced - received);
  }
  return AppError::message(transport_failure_text(failure));
}

}  // namespace

Result<HttpStreamed> HttpClient::stream(const HttpRequest& request, BodySink& sink) const {
  const std::string host = host_of(request.url);
  const auto headers = TRY(header_list(request, host));
  CurlList redirects;
  for (const auto& entry : pool_->config.connect_to) TRY(append(redirects, entry, host));
  const auto trust = TRY(TrustStore::shared(pool_->trust_files));
  CurlHandle handle = pool_->take();
  if (!handle) return std::unexpected(failure_of(TransportFault::kOther, host, CURLE_FAILED_INIT));
  CURL* curl = handle.easy.get();

  Transfer transfer{.sink = sink, .head = {}, .head_delivered = false, .sink_error = {}, .thrown = {}};
  const long timeout_ms = static_cast<long>(
      std::min<std::uint64_t>(pool_->timeout_seconds, LONG_MAX / 1000) * 1000);
  CURLcode setup = CURLE_OK;
  set(curl, CURLOPT_URL, request.url.c_str(), setup);
  set(curl, CURLOPT_PROTOCOLS_STR, "http,https", setup);
  set(curl, CURLOPT_NOSIGNAL, 1L, setup);
  set(curl, CURLOPT_TIMEOUT_MS, timeout_ms, setup);
  set(curl, CURLOPT_FOLLOWLOCATION, 0L, setup);
  set(curl, CURLOPT_SSL_VERIFYPEER, 1L, setup);
  set(curl, CURLOPT_SSL_VERIFYHOST, 2L, setup);
  // Proxies from the environment would change where the launcher connects.
  set(curl, CURLOPT_PROXY, "", setup);
  set(curl, CURLOPT_USERAGENT, kUserAgent.c_str(), setup);
  set(curl, CURLOPT_HTTPHEADER, headers.get(), setup);
  set(curl, CURLOPT_HEADERFUNCTION, &on_header_line, setup);
  set(curl, CURLOPT_HEADERDATA, static_cast<void*>(&transfer), setup);
  set(curl, CURLOPT_WRITEFUNCTION, &on_body_bytes, setup);
  set(curl, CURLOPT_WRITEDATA, static_cast<void*>(&transfer), setup);
  // Bodies arrive in pieces of up to 128 KiB rather than libcurl's 16 KiB.
  set(curl, CURLOPT_BUFFERSIZE, 128L * 1024, setup);
  // libcurl reads no CA file of its own: it would parse the whole bundle
  // again for every connection.
  set(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr), setup);
  set(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr), setup);
  set(curl, CURLOPT_SSL_CTX_FUNCTION, &use_trust_store, setup);
  set(curl, CURLOPT_OPENSOCKETFUNCTION, &open_close_on_exec_socket, setup);
  set(curl, CURLOPT_SSL_CTX_DATA, const_cast<void*>(static_cast<const void*>(trust.get())), setup);
  if (redirects) set(curl, CURLOPT_CONNECT_TO, redirects.get(), setup);
  if (request.method == "GET" && !request.body) {
    set(curl, CURLOPT_HTTPGET, 1L, setup);
  } else {
    if (request.method != "POST") set(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str(), setup);
    const std::size_t size = request.body ? request.body->size() : 0;
    set(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size), setup);
    set(curl, CURLOPT_POSTFIELDS, request.body ? request.body->data() : "", setup);
  }
  if (setup != CURLE_OK) {
    const AppError error = transfer_error(curl, setup, host, pool_->timeout_seconds);
    pool_->give_back(std::move(handle));
    return std::unexpected(error);
  }

  const CURLcode code = perform(handle);
  // A reply's head may end without a body; the sink still sees it.
  if (code == CURLE_OK && transfer.head.complete()) transfer.deliver_head();
  std::optional<AppError> failed;
  if (code != CURLE_OK) failed = transfer_error(curl, code, host, pool_->timeout_seconds);
  pool_->give_back(std::move(handle));
  if (transfer.thrown) std::rethrow_exception(transfer.thrown);

  if (!transfer.head_delivered) {
    if (transfer.sink_error) return std::unexpected(*transfer.sink_error);
    if (!failed) return std::unexpected(failure_of(TransportFault::kEmptyReply, host));
    return std::unexpected(*failed);
  }
  HttpStreamed out{.head = transfer.head.head(), .body = {}};
  if (transfer.sink_error) {
    out.body = std::unexpected(*transfer.sink_error);
  } else if (failed) {
    out.body = std::unexpected(*failed);
  }
  return out;
}

Result<HttpReply> HttpClient::fetch(const HttpRequest& request, std::size_t body_limit) const {
  MemorySink sink(body_limit, host_of(request.url));
  auto streamed = TRY(stream(request, sink));
  HttpReply reply{.head = std::move(streamed.head), .body = {}};
  if (streamed.body) {
    reply.body = sink.take();
  } else {
    reply.body = std::unexpected(std::move(streamed.body).error());
  }
  return reply;
}

const std::string* find_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (storage::equals_ignoring_ascii_case(header.name, name)) return &header.value;
  }
  return nullptr;
}

std::uint64_t HttpClient::timeout_seconds() const { return pool_->timeout_seconds; }

HttpRequest HttpRequest::get(std::string url) {
  return HttpRequest{.method = "GET", .url = std::move(url), .headers = {}, .body = {}};
}

Result<HttpRequest> HttpRequest::post_json(std::string url, const storage::JsonValue& body) {
  std::string text = TRY(storage::to_compact_json(body));
  return HttpRequest{
      .method = "POST",
      .url = std::move(url),
      .headers = {{.name = "Content-Type", .value = "application/json; charset=utf-8"}},
      .body = std::move(text)};
}

HttpClient http_agent_with_timeout(std::uint64_t seconds, const HttpAgentConfig& config) {
  auto pool = std::make_shared<HttpClient::Pool>();
  pool->timeout_seconds = seconds;
  pool->config = config;
  pool->trust_files = system_trust_files();
  pool->trust_files.extra = config.extra_ca_file;
  return HttpClient(std::move(pool));
}

}  // namespace cloud
