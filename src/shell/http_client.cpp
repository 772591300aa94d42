/*
 * Fetches a URL through libcurl, or refuses at once in the offline variant, behind one interface.
 * Get runs a single blocking transfer on a fresh handle: WriteBody gathers the reply in a Transfer
 * on Get's stack while Progress watches the cancel flag. Once the handle is released, the outcome
 * is sorted into the reply. The clients keep no state between requests.
 */
#include "shell/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "shell/version.h"

namespace {

struct Transfer {
  std::string body;
  size_t limit = 0;
  bool too_long = false;
  const std::atomic<bool>* cancel = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Tested before appending, so the body never grows past the limit; a reply of exactly the limit
  // still passes.
  if (t->body.size() + n > t->limit) {
    t->too_long = true;
    return 0;  // makes curl stop the transfer
  }
  t->body.append(data, n);
  return n;
}

// A non-zero result makes curl abort the transfer, so a set flag ends Get early with an error.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<const Transfer*>(user);
  return t->cancel != nullptr && t->cancel->load() ? 1 : 0;
}

class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient() {
    static std::once_flag once;
    // Global set-up must run once before the handles are made, however many clients are created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  HttpReply Get(const HttpRequest& request) override {
    HttpReply reply;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
      reply.error = "curl_easy_init failed";
      return reply;
    }
    Transfer t;
    t.limit = request.max_reply_bytes;
    t.cancel = request.cancel;
    static const std::string agent = std::string("Ferrodune/") + kGameVersion;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html, */*");
    if (!request.post_body.empty()) {
      headers = curl_slist_append(headers, ("Content-Type: " + request.content_type).c_str());
      // curl keeps only this pointer and does not copy the body, so the request must stay
      // unchanged until the transfer ends. The size is given apart, so zero bytes in the body are
      // sent too.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.post_body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.post_body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // cookies on, kept for this request only
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout_ms));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout_ms));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs off the game thread must not raise signals
    // Refuses early when the server announces its length; WriteBody catches replies that do not
    // announce one.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_reply_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress is called only when this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle uses the header list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    reply.status = static_cast<int>(status);
    // Comes first because a stop by WriteBody also shows up as a curl write error, which would
    // hide the real reason.
    if (t.too_long || code == CURLE_FILESIZE_EXCEEDED) {
      reply.error = "reply longer than " + std::to_string(request.max_reply_bytes) + " bytes";
    } else if (code != CURLE_OK) {
      reply.error = curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
      reply.error = "HTTP status " + std::to_string(status);
    } else {
      reply.ok = true;
      // The body is handed over only on success; a partial or non-2xx one is dropped.
      reply.body = std::move(t.body);
    }
    return reply;
  }
};

class OfflineHttpClient : public HttpClient {
 public:
  HttpReply Get(const HttpRequest&) override {
    HttpReply reply;
    reply.error = "offline";
    return reply;
  }
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }
std::unique_ptr<HttpClient> MakeOfflineHttpClient() { return std::make_unique<OfflineHttpClient>(); }
