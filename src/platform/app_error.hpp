#pragma once
// The error value of every fallible launcher operation: a chain of messages,
// outermost first, shown either whole (joined by ": ") or as its outermost text.

#include <expected>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class AppError {
 public:
  // A message of the launcher's own, without a cause.
  static AppError message(std::string text);
  // An error from below (system, parser, library), shown with its own text.
  static AppError system(const std::error_code& code);
  static AppError from_errno(int error_number);

  // Puts a context text in front of this error; the cause stays behind it.
  AppError context(std::string text) &&;
  AppError context(std::string text) const&;

  std::string whole() const;
  const std::string& outermost() const { return chain_.front(); }
  const std::vector<std::string>& chain() const { return chain_; }

  bool operator==(const AppError&) const = default;

 private:
  explicit AppError(std::string text) : chain_{std::move(text)} {}
  std::vector<std::string> chain_;  // never empty
};

// A value or the error that kept it from being made. Dropping one unread draws
// a warning: a failure is passed on, handled, or ignored visibly.
template <class T>
class [[nodiscard]] Result : public std::expected<T, AppError> {
 public:
  using std::expected<T, AppError>::expected;
  Result(const std::expected<T, AppError>& other) : std::expected<T, AppError>(other) {}
  Result(std::expected<T, AppError>&& other) : std::expected<T, AppError>(std::move(other)) {}

  // Replacing a value by an error also works for values that cannot be
  // assigned (a running child process, say).
  template <class G>
  Result& operator=(std::unexpected<G>&& error) {
    std::expected<T, AppError>::operator=(std::move(error));
    return *this;
  }
};
using Status = Result<void>;

inline std::unexpected<AppError> fail(std::string text) {
  return std::unexpected(AppError::message(std::move(text)));
}

// Adds a context text in front of a failed result, passing success through.
template <class T>
Result<T> with_context(Result<T> result, std::string text) {
  if (!result) return std::unexpected(std::move(result.error()).context(std::move(text)));
  return result;
}

namespace app_error_detail {
template <class T>
T take_value(std::expected<T, AppError>&& result) {
  return std::move(*result);
}
inline void take_value(std::expected<void, AppError>&&) {}
}  // namespace app_error_detail

// Evaluates a Result; on failure returns its error from the enclosing
// function, else the expression gives the value (nothing for a Status).
#define TRY(...)                                                     \
  __extension__({                                                    \
    auto try_result_ = (__VA_ARGS__);                                \
    if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
    ::app_error_detail::take_value(std::move(try_result_));          \
  })

// As TRY, with a context text put in front of the error on failure.
#define TRY_CONTEXT(text, ...)                                       \
  __extension__({                                                    \
    auto try_result_ = (__VA_ARGS__);                                \
    if (!try_result_)                                                \
      return std::unexpected(std::move(try_result_).error().context(text)); \
    ::app_error_detail::take_value(std::move(try_result_));          \
  })
