#pragma once
// Parses a request head and keeps it exactly as sent: method and target
// untouched, every header in the order received, repeated names included.
// Bodies are not parsed here; the connection reads them as raw bytes.

#include <boost/beast/http/basic_parser.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "server/http/request.hpp"

namespace server {

class RequestHeadParser : public boost::beast::http::basic_parser<true> {
 public:
  std::string method;
  std::string target;
  int version = 11;
  std::vector<RequestHeader> headers;

 private:
  using string_view = boost::beast::string_view;
  using error_code = boost::beast::error_code;

  void on_request_impl(boost::beast::http::verb, string_view method_text, string_view target_text,
                       int http_version, error_code&) override {
    method.assign(method_text.data(), method_text.size());
    target.assign(target_text.data(), target_text.size());
    version = http_version;
  }
  void on_response_impl(int, string_view, int, error_code& error) override {
    error = boost::beast::http::error::bad_method;
  }
  void on_field_impl(boost::beast::http::field, string_view name, string_view value,
                     error_code&) override {
    headers.push_back(
        {std::string(name.data(), name.size()), std::string(value.data(), value.size())});
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(string_view, error_code& error) override {
    error = boost::beast::http::error::unexpected_body;
    return 0;
  }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code& error) override {
    error = boost::beast::http::error::unexpected_body;
  }
  std::size_t on_chunk_body_impl(std::uint64_t, string_view, error_code& error) override {
    error = boost::beast::http::error::unexpected_body;
    return 0;
  }
  void on_finish_impl(error_code&) override {}
};

}  // namespace server
