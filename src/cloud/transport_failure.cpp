/*
 * Sorts libcurl's result codes into a small set of faults and words each fault for the player.
 * transport_fault looks at the code and, for certificate failures, at OpenSSL's verify result;
 * transport_failure_text then picks the text and fills in the host and any limit or count that
 * belongs to it.
 */
#include "cloud/transport_failure.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/x509_vfy.h>

#include "cloud/transport_texts.hpp"

namespace cloud {

TransportFault transport_fault(int code, long verify_result) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_COULDNT_CONNECT:
      return TransportFault::kRefused;
    // A connection lost while sending and one lost while receiving are the same fault to the
    // player.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return TransportFault::kReset;
    case CURLE_COULDNT_RESOLVE_HOST:
      return TransportFault::kHostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportFault::kTimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
      // libcurl checks the name itself once the chain verified, and marks
      // a name that does not match as unspecified.
      return verify_result == X509_V_OK || verify_result == X509_V_ERR_UNSPECIFIED ||
                     verify_result == X509_V_ERR_HOSTNAME_MISMATCH ||
                     verify_result == X509_V_ERR_IP_ADDRESS_MISMATCH
                 ? TransportFault::kWrongHostCertificate
                 : TransportFault::kUntrustedCertificate;
    case CURLE_PARTIAL_FILE:
      return TransportFault::kCutShort;
    case CURLE_GOT_NOTHING:
      return TransportFault::kEmptyReply;
    case CURLE_FILESIZE_EXCEEDED:
      return TransportFault::kTooLarge;
    // libcurl gives this code when the write callback does not take all the bytes offered, so it
    // concerns the receiving side and not the connection.
    case CURLE_WRITE_ERROR:
      return TransportFault::kDiskWrite;
    default:
      return TransportFault::kOther;
  }
}

std::string transport_failure_text(const TransportFailure& failure) {
  namespace texts = transport_texts;
  const std::string& host = failure.host;
  // Without a default branch a compiler can warn when a new fault has no text here.
  switch (failure.fault) {
    case TransportFault::kRefused:
      return fmt::format(texts::kRefused, host);
    case TransportFault::kReset:
      return fmt::format(texts::kReset, host);
    case TransportFault::kHostNotFound:
      return fmt::format(texts::kHostNotFound, host);
    case TransportFault::kTimedOut:
      return fmt::format(texts::kTimedOut, host, failure.limit_seconds);
    case TransportFault::kUntrustedCertificate:
      return fmt::format(texts::kUntrustedCertificate, host);
    case TransportFault::kWrongHostCertificate:
      return fmt::format(texts::kWrongHostCertificate, host);
    case TransportFault::kCutShort:
      // The number of missing bytes is not always known, so there is a text with it and one
      // without.
      return failure.missing_bytes ? fmt::format(texts::kCutShortBy, host, *failure.missing_bytes)
                                   : fmt::format(texts::kCutShort, host);
    case TransportFault::kEmptyReply:
      return fmt::format(texts::kEmptyReply, host);
    case TransportFault::kTooLarge:
      return fmt::format(texts::kTooLarge, host, failure.reply_limit_bytes);
    case TransportFault::kDiskWrite:
      return std::string(texts::kDiskWrite);
    case TransportFault::kOther:
      break;
  }
  // The raw code is kept in this text because the fault alone says nothing about the cause.
  return fmt::format(texts::kOther, host, failure.code);
}

}  // namespace cloud
