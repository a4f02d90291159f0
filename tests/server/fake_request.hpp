#pragma once
// A request made of fixed parts that records how its body was read.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "server/http/request.hpp"

namespace server_test {

class FakeRequest final : public server::Request {
 public:
  std::string method_text = "POST";
  std::string target_text = "/";
  std::vector<server::RequestHeader> header_list;
  std::optional<std::uint64_t> declared_length;
  std::string body;  // what the connection delivers; may be shorter than declared
  int reads = 0;

  std::string_view method() const override { return method_text; }
  std::string_view target() const override { return target_text; }
  std::span<const server::RequestHeader> headers() const override { return header_list; }
  std::optional<std::uint64_t> body_length() const override { return declared_length; }

  Status read_body(std::span<char> buffer) override {
    ++reads;
    const std::size_t available = body.size() - delivered_;
    if (buffer.size() > available) return fail("connection closed before the end of the body");
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(delivered_), buffer.size(),
                buffer.begin());
    delivered_ += buffer.size();
    return {};
  }

 private:
  std::size_t delivered_ = 0;
};

}  // namespace server_test
