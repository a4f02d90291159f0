#include "platform/app_error.hpp"

#include <cstring>

AppError AppError::message(std::string text) { return AppError(std::move(text)); }

AppError AppError::system(const std::error_code& code) { return AppError(code.message()); }

AppError AppError::from_errno(int error_number) {
  return system(std::error_code(error_number, std::generic_category()));
}

AppError AppError::context(std::string text) && {
  chain_.insert(chain_.begin(), std::move(text));
  return std::move(*this);
}

AppError AppError::context(std::string text) const& {
  AppError copy = *this;
  return std::move(copy).context(std::move(text));
}

std::string AppError::whole() const {
  std::string out = chain_.front();
  for (std::size_t i = 1; i < chain_.size(); ++i) {
    out += ": ";
    out += chain_[i];
  }
  return out;
}
