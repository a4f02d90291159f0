#pragma once
// The certificates every TLS connection is checked against: the system's CA
// bundle and CA folder (where libcurl itself would look) and, for tests, one
// extra CA file. A store is loaded once per process and shared by every
// connection that uses the same files, so a new connection costs no reading
// and parsing of a bundle of a few hundred certificates.

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/app_error.hpp"

namespace cloud {

struct TrustFiles {
  std::filesystem::path bundle;  // a PEM file of CA certificates; empty: none
  std::filesystem::path folder;  // a folder of hashed CA files, read as needed; empty: none
  std::filesystem::path extra;   // a PEM file trusted in addition; empty: none

  auto operator<=>(const TrustFiles&) const = default;
};

// The system's bundle and folder, as the libcurl in use names them.
TrustFiles system_trust_files();

class TrustStore {
 public:
  // The store of these files: loaded by the first call that needs it, the
  // same store for the rest of the process. A failed load is not kept, so a
  // later call tries again.
  static Result<std::shared_ptr<const TrustStore>> shared(const TrustFiles& files);

  // Makes an OpenSSL SSL_CTX (given untyped, as libcurl hands it over) check
  // its peers against this store.
  void install(void* ssl_context) const;

  struct Certificates;  // the OpenSSL store
  explicit TrustStore(std::unique_ptr<Certificates> certificates);
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

 private:
  std::unique_ptr<Certificates> certificates_;
};

// How many stores were loaded from their files in this process so far.
std::uint64_t trust_store_loads();

}  // namespace cloud
