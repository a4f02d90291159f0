/*
 * Runs a small certificate authority for tests with OpenSSL. The constructor makes a self-signed
 * root and writes its certificate, without the key, to a PEM file in a temporary folder. issue()
 * then makes a new key and a server certificate for the given names and signs it with the root's
 * key. Both go through new_certificate, then add_extension, and are signed last, because the
 * signature covers all that was set before. Failed checks throw.
 */
#include "support/test_ca.hpp"

#include <memory>
#include <stdexcept>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "support/temp_dir.hpp"

namespace test_support {
namespace {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioDeleter {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation failed");
  return key;
}

void add_extension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  // The context lets values such as "hash" and "keyid" be worked out from the subject's key and
  // the issuer's certificate.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr, "bad certificate extension");
  // X509_add_ext stores a copy, so the extension is freed here in either case, before the check
  // can throw.
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  check(added, "cannot add a certificate extension");
}

// A certificate for `key` named `common_name`, valid from an hour ago for a
// month, not yet signed; its issuer is `issuer` or, when null, itself.
Certificate new_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer) {
  Certificate certificate(X509_new());
  check(certificate != nullptr, "out of memory");
  X509* cert = certificate.get();
  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
  // Clearing the top bit leaves a 127-bit random serial, so that its encoding needs no extra
  // leading zero byte.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr,
        "cannot set the serial");
  BN_free(number);
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
  check(X509_set_pubkey(cert, key) == 1, "cannot set the key");
  X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  // The subject must be set by now, since a self-signed certificate copies its own name as issuer.
  X509_set_issuer_name(cert, X509_get_subject_name(issuer != nullptr ? issuer : cert));
  return certificate;
}

std::string certificate_pem(X509* certificate) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(bio && PEM_write_bio_X509(bio.get(), certificate) == 1, "cannot write a certificate");
  char* data = nullptr;
  // The memory still belongs to the BIO, so the text is copied out before the BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string key_pem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  // Without a cipher the key is written unencrypted, so no passphrase is needed to load it.
  check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "cannot write a key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

bool is_ipv4_address(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

// The folder goes away together with the keys, so the PEM file on disk lasts no longer than this
// object.
struct TestCa::Keys {
  Key key;
  Certificate certificate;
  TempDir folder;
};

TestCa::TestCa() : keys_(std::make_shared<Keys>()) {
  keys_->key = new_key();
  keys_->certificate = new_certificate(keys_->key.get(), "Torvish Test CA", nullptr);
  X509* cert = keys_->certificate.get();
  add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  // issue() depends on this identifier: "keyid:always" there fails when the issuer has none.
  add_extension(cert, cert, NID_subject_key_identifier, "hash");
  check(X509_sign(cert, keys_->key.get(), EVP_sha256()) > 0, "cannot sign the CA");
  certificate_file_ = keys_->folder / "test-ca.pem";
  write_file(certificate_file_, certificate_pem(cert));
}

// Made on first use and kept until the program ends, so tests that use it share one root and one
// certificate file.
const TestCa& TestCa::shared() {
  static const TestCa ca;
  return ca;
}

ServerIdentity TestCa::issue(const std::vector<std::string>& names) const {
  check(!names.empty(), "a server certificate needs a name");
  Key key = new_key();
  X509* ca = keys_->certificate.get();
  // The first name also becomes the common name; all of them, the first included, go into the
  // alternative names.
  Certificate certificate = new_certificate(key.get(), names.front(), ca);
  std::string alternative_names;
  for (const auto& name : names) {
    if (!alternative_names.empty()) alternative_names += ',';
    alternative_names += (is_ipv4_address(name) ? "IP:" : "DNS:") + name;
  }
  X509* cert = certificate.get();
  add_extension(cert, ca, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert, ca, NID_key_usage, "critical,digitalSignature");
  add_extension(cert, ca, NID_ext_key_usage, "serverAuth");
  add_extension(cert, ca, NID_subject_alt_name, alternative_names);
  add_extension(cert, ca, NID_authority_key_identifier, "keyid:always");
  // Signed with the root's key, not the new one, so that a client trusting the root's PEM file
  // accepts the chain.
  check(X509_sign(cert, keys_->key.get(), EVP_sha256()) > 0, "cannot sign a server certificate");
  return ServerIdentity{.certificate_pem = certificate_pem(cert), .key_pem = key_pem(key.get())};
}

}  // namespace test_support
