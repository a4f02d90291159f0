#pragma once
// A certificate authority made with OpenSSL once per test process, and the
// server certificates it signs for the fake HTTPS servers. Clients trust it
// through the CA file, in addition to the system store.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// A server's certificate and private key, both PEM.
struct ServerIdentity {
  std::string certificate_pem;
  std::string key_pem;
};

class TestCa {
 public:
  static const TestCa& shared();

  // The PEM file holding the CA's certificate.
  const std::filesystem::path& certificate_file() const { return certificate_file_; }

  // A fresh key and a certificate for these names; a name made of digits and
  // dots is an IPv4 address, any other a DNS name.
  ServerIdentity issue(const std::vector<std::string>& names) const;

  struct Keys;  // the CA's OpenSSL objects

 private:
  TestCa();
  std::filesystem::path certificate_file_;
  std::shared_ptr<Keys> keys_;
};

}  // namespace test_support
