#include "cloud/trust_store.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <map>
#include <mutex>

#include "cloud/transport_texts.hpp"
#include "platform/utf8_text.hpp"

namespace cloud {

namespace {

std::atomic<std::uint64_t> loads{0};

// The OpenSSL error queue of this thread as one text, emptied.
std::string openssl_errors() {
  std::string text;
  while (const unsigned long code = ERR_get_error()) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text.empty() ? "unknown error" : text;
}

AppError load_error(const std::filesystem::path& file) {
  return AppError::message(openssl_errors())
      .context(fmt::format(transport_texts::kCertificatesUnreadable,
                           platform::path_text_lossy(file)));
}

std::filesystem::path curl_default(CURL* handle, CURLINFO what) {
  char* text = nullptr;
  if (handle == nullptr || curl_easy_getinfo(handle, what, &text) != CURLE_OK || text == nullptr) {
    return {};
  }
  return text;
}

}  // namespace

struct TrustStore::Certificates {
  X509_STORE* store = X509_STORE_new();
  ~Certificates() { X509_STORE_free(store); }
};

TrustStore::TrustStore(std::unique_ptr<Certificates> certificates)
    : certificates_(std::move(certificates)) {}
TrustStore::~TrustStore() = default;

void TrustStore::install(void* ssl_context) const {
  // The context takes a reference of its own. OpenSSL locks the store when a
  // CA folder lookup adds a certificate to it, so contexts on many threads
  // may share it.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context), certificates_->store);
}

TrustFiles system_trust_files() {
  static const TrustFiles files = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    TrustFiles found{.bundle = curl_default(handle, CURLINFO_CAINFO),
                     .folder = curl_default(handle, CURLINFO_CAPATH),
                     .extra = {}};
    curl_easy_cleanup(handle);
    return found;
  }();
  return files;
}

namespace {

Result<std::shared_ptr<const TrustStore>> load(const TrustFiles& files) {
  auto certificates = std::make_unique<TrustStore::Certificates>();
  X509_STORE* store = certificates->store;
  if (store == nullptr) return fail(transport_texts::kNoCertificateStore);
  ERR_clear_error();
  for (const auto& file : {files.bundle, files.extra}) {
    if (!file.empty() && X509_STORE_load_file(store, file.c_str()) != 1) {
      return std::unexpected(load_error(file));
    }
  }
  if (!files.folder.empty() && X509_STORE_load_path(store, files.folder.c_str()) != 1) {
    return std::unexpected(load_error(files.folder));
  }
  // A libcurl built without a bundle or folder of its own names neither:
  // OpenSSL's own default places stand in for them, or nothing would verify.
  if (files.bundle.empty() && files.folder.empty() && X509_STORE_set_default_paths(store) != 1) {
    return fail(transport_texts::kNoSystemCertificates);
  }
  // As libcurl sets up its own stores: a trusted intermediate certificate
  // may end a chain.
  X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
  loads.fetch_add(1);
  return std::make_shared<const TrustStore>(std::move(certificates));
}

}  // namespace

Result<std::shared_ptr<const TrustStore>> TrustStore::shared(const TrustFiles& files) {
  static std::mutex mutex;
  static std::map<TrustFiles, std::shared_ptr<const TrustStore>> stores;
  // Held across the load, so that threads asking at once wait for one load.
  std::lock_guard lock(mutex);
  if (auto found = stores.find(files); found != stores.end()) return found->second;
  auto loaded = load(files);
  if (loaded) stores.emplace(files, *loaded);
  return loaded;
}

std::uint64_t trust_store_loads() { return loads.load(); }

}  // namespace cloud
