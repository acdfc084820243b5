#pragma once

#include <string>

namespace kelo {

// The one exception of the library, thrown by value and caught by reference. The message is joined from the
// pieces given, in order, with nothing added between them: texts as they are, integers in plain decimal, reals
// in general notation with six significant digits. In every constructor the last int is the kind:
// 0 notice, 1 notice passed on, 2 warning that ends an operation, 3 error in data or in an operation,
// 4 severe failure (storage, missing solver).
//
// Overloads differ only in the types of their arguments, so write the call with the types the message needs:
// - the object pointer goes last, with the kind before it; pass `nullptr` or a pointer, never 0 or NULL: a
//   literal 0 there reads as an int and makes a different message (the kind becomes a number of the text);
// - a text, a number and a text with a kind take the object pointer too (nullptr when there is none); the same
//   call with an int or long long number and no pointer is refused at compile time, since it would otherwise
//   write the number as a real.
class Error {
public:
    int kind_;
    std::string message_;
    void* object_;

    using T = std::string;
    using L = long long;

    explicit Error(int kind);                                                            // 1
    Error(T t1, int kind);                                                               // 2
    Error(T t1, T t2, int kind);                                                         // 3
    Error(T t1, T t2, T t3, int kind);                                                   // 4
    Error(T t1, T t2, T t3, T t4, int kind);                                             // 5
    Error(T t1, T t2, T t3, T t4, T t5, int kind);                                       // 6
    Error(T t1, T t2, T t3, T t4, T t5, T t6, int kind);                                 // 7
    Error(T t1, T t2, T t3, T t4, T t5, T t6, T t7, int kind);                           // 8
    Error(T t1, int i1, int kind);                                                       // 9
    Error(T t1, int i1, T t2, int kind, void* object);                                   // 10
    Error(T t1, int i1, T t2, T t3, int kind);                                           // 11
    Error(T t1, double d1, T t2, int kind);                                              // 12
    Error(T t1, int i1, T t2, int i2, int kind);                                         // 13
    Error(T t1, int i1, T t2, int i2, T t3, int kind);                                   // 14
    Error(T t1, int i1, T t2, L l1, T t3, int kind);                                     // 15
    Error(T t1, int i1, T t2, int i2, T t3, T t4, int kind);                             // 16
    Error(T t1, int i1, T t2, double d1, T t3, int kind);                                // 17
    Error(T t1, T t2, T t3, int i1, T t4, int kind);                                     // 18
    Error(T t1, int i1, T t2, T t3, T t4, int kind);                                     // 19
    Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, int kind);                     // 20
    Error(T t1, int i1, T t2, L l1, T t3, L l2, T t4, int kind);                         // 21
    Error(T t1, int i1, T t2, double d1, T t3, double d2, T t4, int kind);               // 22
    Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, T t5, int kind);               // 23
    Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, int i4, T t5, int kind);       // 24
    Error(T t1, int i1, T t2, int i2, T t3, int i3, T t4, int i4, T t5, int i5, T t6,
          int kind);                                                                     // 25
    Error(T t1, int i1, T t2, int i2, T t3, T t4, T t5, int kind);                       // 26
    Error(T t1, T t2, T t3, int i1, T t4, T t5, int kind);                               // 27
    Error(T t1, T t2, T t3, int i1, T t4, int i2, T t5, int kind);                       // 28
    Error(T t1, T t2, T t3, T t4, T t5, int i1, T t6, int kind);                         // 29

    // A text, an integer and a text with only a kind would fall on the real-number form above and write a
    // large integer as 1.23457e+06: such a message takes the object pointer form instead.
    Error(T, int, T, int) = delete;
    Error(T, L, T, int) = delete;
};

}  // namespace kelo
