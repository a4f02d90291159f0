/*
 * Checks the two steps that turn a failed transfer into a sentence for the player: a libcurl
 * result with OpenSSL's verification result becomes a fault, and a fault with its details becomes
 * Russian text. The steps are tested apart, each with a table, so the second works on failures
 * filled in by hand and needs no network.
 */
#include "cloud/transport_failure.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <string>

namespace {

using cloud::TransportFault;

TEST(TransportFailure, EachLibcurlResultAPlayerCanMeetHasItsFault) {
  struct Case {
    CURLcode code;
    // Matters here only beside `CURLE_PEER_FAILED_VERIFICATION`; the other rows leave it at
    // `X509_V_OK`.
    long verify_result;
    TransportFault fault;
  };
  // One libcurl code covers every rejected certificate, so the verification result has to split
  // it. A missing issuer or an expired certificate means the certificate is not trusted. A host or
  // address mismatch means the wrong host, and so do the unspecified error and `X509_V_OK`: with
  // the chain itself accepted, the name is what remains to object to. Results without a text of
  // their own, such as running out of memory, end in `kOther`.
  const Case cases[] = {
      {CURLE_COULDNT_CONNECT, X509_V_OK, TransportFault::kRefused},
      {CURLE_SEND_ERROR, X509_V_OK, TransportFault::kReset},
      {CURLE_RECV_ERROR, X509_V_OK, TransportFault::kReset},
      {CURLE_COULDNT_RESOLVE_HOST, X509_V_OK, TransportFault::kHostNotFound},
      {CURLE_OPERATION_TIMEDOUT, X509_V_OK, TransportFault::kTimedOut},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
       TransportFault::kUntrustedCertificate},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED,
       TransportFault::kUntrustedCertificate},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_HOSTNAME_MISMATCH,
       TransportFault::kWrongHostCertificate},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_IP_ADDRESS_MISMATCH,
       TransportFault::kWrongHostCertificate},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNSPECIFIED,
       TransportFault::kWrongHostCertificate},
      {CURLE_PEER_FAILED_VERIFICATION, X509_V_OK, TransportFault::kWrongHostCertificate},
      {CURLE_PARTIAL_FILE, X509_V_OK, TransportFault::kCutShort},
      {CURLE_GOT_NOTHING, X509_V_OK, TransportFault::kEmptyReply},
      {CURLE_FILESIZE_EXCEEDED, X509_V_OK, TransportFault::kTooLarge},
      {CURLE_WRITE_ERROR, X509_V_OK, TransportFault::kDiskWrite},
      {CURLE_SSL_CONNECT_ERROR, X509_V_OK, TransportFault::kOther},
      {CURLE_OUT_OF_MEMORY, X509_V_OK, TransportFault::kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cloud::transport_fault(c.code, c.verify_result), c.fault)
        << curl_easy_strerror(c.code) << " " << c.verify_result;
  }
}

TEST(TransportFailure, TheTextsNameTheHostAndTheDetailsThatHelp) {
  struct Case {
    cloud::TransportFailure failure;
    std::string text;
  };
  // Fills the limits and the code for every fault, though a text uses only what concerns it: 12
  // shows up in the timeout, 65536 in the oversized reply and 35 in the fallback text. A detail
  // leaking into another text would fail the comparison.
  const auto failure = [](TransportFault fault) {
    cloud::TransportFailure made;
    made.fault = fault;
    made.host = "torvish.example";
    made.limit_seconds = 12;
    made.reply_limit_bytes = 65536;
    made.code = 35;
    return made;
  };
  // The number of missing bytes is not always known, so a cut reply is tested both ways: with 1933
  // set the text gives the count, and without it the sentence ends after saying that the reply
  // broke off.
  auto cut_by = failure(TransportFault::kCutShort);
  cut_by.missing_bytes = 1933;
  const Case cases[] = {
      {failure(TransportFault::kRefused), "Сервер torvish.example не принимает соединения."},
      {failure(TransportFault::kReset), "Соединение с сервером torvish.example прервалось."},
      {failure(TransportFault::kHostNotFound),
       "Сервер torvish.example не найден. Проверьте подключение к интернету."},
      {failure(TransportFault::kTimedOut),
       "Сервер torvish.example не успел передать ответ за 12 с."},
      {failure(TransportFault::kUntrustedCertificate),
       "Сервер torvish.example предъявил сертификат, которому нельзя доверять."},
      {failure(TransportFault::kWrongHostCertificate),
       "Сертификат сервера не соответствует адресу torvish.example."},
      {cut_by, "Ответ сервера torvish.example оборвался: не хватает 1933 байт."},
      {failure(TransportFault::kCutShort), "Ответ сервера torvish.example оборвался."},
      {failure(TransportFault::kEmptyReply),
       "Сервер torvish.example закрыл соединение, ничего не ответив."},
      {failure(TransportFault::kTooLarge),
       "Ответ сервера torvish.example больше допустимых 65536 байт."},
      {failure(TransportFault::kDiskWrite), "Не удалось записать полученные данные на диск."},
      {failure(TransportFault::kOther),
       "Не удалось связаться с сервером torvish.example (код ошибки 35)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cloud::transport_failure_text(c.failure), c.text);
  }
}

}  // namespace
