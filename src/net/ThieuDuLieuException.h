#pragma once
// Raised by a non-blocking transport when a read needs bytes that have not arrived yet;
// the reader rolls back to its mark and tries again later.
#include <stdexcept>

namespace kvo {

class ThieuDuLieuException : public std::runtime_error {
 public:
  ThieuDuLieuException() : std::runtime_error("chưa đủ dữ liệu") {}
};

}  // namespace kvo
