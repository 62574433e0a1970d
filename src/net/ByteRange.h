#pragma once
// Bounds check for the (array, index, count) arguments of the transport calls.
#include <cstddef>

#include "net/NetError.h"

namespace kvo {

inline void CheckByteRange(size_t size, int viTri, int soByte) {
  if (viTri < 0 || soByte < 0 || static_cast<size_t>(viTri) > size ||
      static_cast<size_t>(soByte) > size - static_cast<size_t>(viTri)) {
    throw NetError("vùng byte nằm ngoài mảng");
  }
}

}  // namespace kvo
