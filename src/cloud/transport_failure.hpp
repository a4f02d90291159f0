#pragma once
// The one table that turns how an HTTP call failed into the player's text,
// with the details of the transfer that help: the server's host name, the
// time limit, how many bytes did not arrive, the reply limit.

#include <cstdint>
#include <optional>
#include <string>

namespace cloud {

enum class TransportFault {
  kRefused,                // nothing accepts connections at the address
  kReset,                  // the connection broke off while sending or receiving
  kHostNotFound,           // the name does not resolve
  kTimedOut,               // the call's time limit passed
  kUntrustedCertificate,   // the chain leads to no trusted authority
  kWrongHostCertificate,   // a trusted certificate for another name
  kCutShort,               // the body ended before its announced length
  kEmptyReply,             // the connection closed without a reply
  kTooLarge,               // the reply exceeds what the caller takes
  kDiskWrite,              // what arrived could not be written
  kOther,
};

struct TransportFailure {
  TransportFault fault = TransportFault::kOther;
  std::string host;
  std::uint64_t limit_seconds = 0;
  std::optional<std::uint64_t> missing_bytes;  // when the length was announced
  std::uint64_t reply_limit_bytes = 0;
  int code = 0;  // libcurl's result, named by the general text
};

// The fault behind libcurl's result `code`; a refused certificate is told
// apart by OpenSSL's verification result (the name or address not matching
// the host, or anything else about the chain).
TransportFault transport_fault(int code, long verify_result);

std::string transport_failure_text(const TransportFailure& failure);

}  // namespace cloud
