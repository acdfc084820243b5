#include "kelo/core/Error.h"

#include "kelo/core/Str.h"

#include <utility>

namespace kelo {

namespace {

void append(std::string& message, std::string&& text) { message += text; }
void append(std::string& message, int n) { message += Str::format(n, 0); }
void append(std::string& message, long long n) { message += Str::format(n, 0); }
void append(std::string& message, double x) { message += Str::format(x, 0, 0, 0, 0); }

template <class... Pieces>
std::string join(Pieces&&... pieces) {
    std::string message;
    (append(message, std::forward<Pieces>(pieces)), ...);
    return message;
}

}  // namespace

using T = Error::T;
using L = Error::L;

Error::Error(int kind) : kind_(kind), message_(), object_(nullptr) {}

Error::Error(T t1, int kind) : kind_(kind), message_(std::move(t1)), object_(nullptr) {}

Error::Error(T t1, T t2, int kind) : kind_(kind), message_(join(std::move(t1), std::move(t2))), object_(nullptr) {}

Error::Error(T t1, T t2, T t3, int kind)
    : kind_(kind), message_(join(std::move(t1), std::move(t2), std::move(t3))), object_(nullptr) {}

Error::Error(T t1, T t2, T t3, T t4, int kind)
    : kind_(kind), message_(join(std::move(t1), std::move(t2), std::move(t3), std::move(t4))), object_(nullptr) {}

Error::Error(T t1, T t2, T t3, T t4, T t5, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), std::move(t4), std::move(t5))),
      object_(nullptr) {}

Error::Error(T t1, T t2, T t3, T t4, T t5, T t6, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), std::move(t4), std::move(t5), std::move(t6))),
      object_(nullptr) {}

Error::Error(T t1, T t2, T t3, T t4, T t5, T t6, T t7, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), std::move(t4), std::move(t5), std::move(t6),
                    std::move(t7))),
      object_(nullptr) {}

Error::Error(T t1, int i1, int kind) : kind_(kind), message_(join(std::move(t1), i1)), object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int kind, void* object)
    : kind_(kind), message_(join(std::move(t1), i1, std::move(t2))), object_(object) {}

Error::Error(T t1, int i1, T t2, T t3, int kind)
    : kind_(kind), message_(join(std::move(t1), i1, std::move(t2), std::move(t3))), object_(nullptr) {}

Error::Error(T t1, double d1, T t2, int kind)
    : kind_(kind), message_(join(std::move(t1), d1, std::move(t2))), object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, int kind)
    : kind_(kind), message_(join(std::move(t1), i1, std::move(t2), i2)), object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, int kind)
    : kind_(kind), message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3))), object_(nullptr) {}

Error::Error(T t1, int i1, T t2, L l1, T t3, int kind)
    : kind_(kind), message_(join(std::move(t1), i1, std::move(t2), l1, std::move(t3))), object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, T t4, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3), std::move(t4))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, double d1, T t3, int kind)
    : kind_(kind), message_(join(std::move(t1), i1, std::move(t2), d1, std::move(t3))), object_(nullptr) {}

Error::Error(T t1, T t2, T t3, int i1, T t4, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), i1, std::move(t4))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, T t3, T t4, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), std::move(t3), std::move(t4))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3), i3, std::move(t4))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, L l1, T t3, L l2, T t4, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), l1, std::move(t3), l2, std::move(t4))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, double d1, T t3, double d2, T t4, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), d1, std::move(t3), d2, std::move(t4))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, T t5, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3), i3, std::move(t4), std::move(t5))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, int i4, T t5, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3), i3, std::move(t4), i4, std::move(t5))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, int i4, T t5, int i5, T t6, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3), i3, std::move(t4), i4, std::move(t5), i5,
                    std::move(t6))),
      object_(nullptr) {}

Error::Error(T t1, int i1, T t2, int i2, T t3, T t4, T t5, int kind)
    : kind_(kind),
      message_(join(std::move(t1), i1, std::move(t2), i2, std::move(t3), std::move(t4), std::move(t5))),
      object_(nullptr) {}

Error::Error(T t1, T t2, T t3, int i1, T t4, T t5, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), i1, std::move(t4), std::move(t5))),
      object_(nullptr) {}

Error::Error(T t1, T t2, T t3, int i1, T t4, int i2, T t5, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), i1, std::move(t4), i2, std::move(t5))),
      object_(nullptr) {}

Error::Error(T t1, T t2, T t3, T t4, T t5, int i1, T t6, int kind)
    : kind_(kind),
      message_(join(std::move(t1), std::move(t2), std::move(t3), std::move(t4), std::move(t5), i1, std::move(t6))),
      object_(nullptr) {}

}  // namespace kelo
