#pragma once

#include "kelo/core/MatrixProf.h"
#include "kelo/core/MatrixSym.h"

namespace kelo {

// Deep copies of the containers that have no assignment of their own (profile tables, lists of matrices,
// packed symmetric matrices), as the entities' assignments need them: the target takes the source's count and
// each row (matrix) its source row's own length and values.
struct TableCopy {
    template <class T>
    static void rows(MatrixProf<T>& to, const MatrixProf<T>& from) {
        if (&to == &from) return;
        to.resize(from.rows());
        for (int i = 0; i < from.rows(); ++i) to[i] = from[i];
    }

    template <class T>
    static void matrices(MatrixProf3<T>& to, const MatrixProf3<T>& from) {
        if (&to == &from) return;
        to.resize(from.size());
        for (int i = 0; i < from.size(); ++i) to[i] = from[i];
    }

    template <class T>
    static void packed(MatrixSym1<T>& to, const MatrixSym1<T>& from) {
        if (&to == &from) return;
        to.resize(from.rows());
        for (int i = 0; i < from.count_; ++i) to.data_[i] = from.data_[i];
    }
};

}  // namespace kelo
