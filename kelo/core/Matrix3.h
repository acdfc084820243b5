#pragma once

#include "kelo/core/Allocation.h"
#include "kelo/core/Error.h"
#include "kelo/core/Matrix.h"

#include <algorithm>
#include <string>

namespace kelo {

// A rows × columns × planes array held as one kelo::Matrix of columns × planes per row: element (i, j, k) is
// m(i, j, k), element (j, k) of the matrix m[i]. A smaller resize keeps the matrices beyond the new row count
// (emptied to 0 × 0) for reuse. It is not copied: an owner that copies one resizes its own to the source's sizes
// and assigns the matrices one by one.
template <class T>
class Matrix3 {
public:
    int rows_;           // matrices in use
    int cols_;           // rows of each matrix
    int planes_;         // columns of each matrix
    Matrix<T>* data_;    // rowCapacity_ matrices; null while nothing is allocated
    int rowCapacity_;
    int colCapacity_;    // column count the matrices were last allocated for, raised by resizes within capacity
    int planeCapacity_;  // the same for the planes

    constexpr Matrix3() noexcept
        : rows_(0), cols_(0), planes_(0), data_(nullptr), rowCapacity_(0), colCapacity_(0), planeCapacity_(0) {}

    // Values left unset.
    Matrix3(int rows, int cols, int planes) : Matrix3() { build(rows, cols, planes); }

    Matrix3(int rows, int cols, int planes, T value) : Matrix3() {
        build(rows, cols, planes);
        for (int i = 0; i < rows_; ++i) data_[i] = value;
    }

    Matrix3(const Matrix3&) = delete;
    Matrix3& operator=(const Matrix3&) = delete;

    ~Matrix3() { delete[] data_; }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int planes() const { return planes_; }

    // Matrix i (cols × planes). Unchecked.
    Matrix<T>& operator[](int i) { return data_[i]; }
    const Matrix<T>& operator[](int i) const { return data_[i]; }

    // Element (i, j, k). Unchecked.
    T& operator()(int i, int j, int k) { return data_[i].data_[j].data_[k]; }
    const T& operator()(int i, int j, int k) const { return data_[i].data_[j].data_[k]; }

    // Changes the three sizes, keeping the values in the overlap of the old and new sizes; other values are
    // unset. A failure leaves the array as it was.
    void resize(int rows, int cols, int planes) {
        if (rows < 0 || cols < 0 || planes < 0) sizeError(rows, cols, planes);
        if (rows <= rowCapacity_) {
            int done = 0;
            try {
                for (; done < rows; ++done) data_[done].resize(cols, planes);
            } catch (...) {
                // Give the matrices already resized their old sizes back. Within the storage they keep this
                // allocates nothing and the old values reappear; where it cannot be done they stay as they are.
                try {
                    for (int i = 0; i < done; ++i) {
                        if (i < rows_) data_[i].resize(cols_, planes_);
                        else data_[i].resize(0, 0);
                    }
                } catch (...) {
                }
                allocationError(rows, cols, planes);
            }
            for (int i = rows; i < rows_; ++i) data_[i].resize(0, 0);
            rows_ = rows;
            cols_ = cols;
            planes_ = planes;
            colCapacity_ = std::max(colCapacity_, cols);
            planeCapacity_ = std::max(planeCapacity_, planes);
            return;
        }
        Matrix<T>* matrices = newMatrices(rows, cols, planes);
        int keepCols = std::min(cols_, cols);
        int keepPlanes = std::min(planes_, planes);
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < keepCols; ++j)
                for (int k = 0; k < keepPlanes; ++k) matrices[i].data_[j].data_[k] = data_[i].data_[j].data_[k];
        delete[] data_;
        data_ = matrices;
        rows_ = rowCapacity_ = rows;
        cols_ = colCapacity_ = cols;
        planes_ = planeCapacity_ = planes;
    }

private:
    static std::string sizes(int rows, int cols, int planes) {
        return std::to_string(rows) + " filas, " + std::to_string(cols) + " columnas y " + std::to_string(planes) +
               " planos";
    }

    [[noreturn]] static void sizeError(int rows, int cols, int planes) {
        throw Error("Error en asignación de memoria: Matriz con " + sizes(rows, cols, planes), 4);
    }

    [[noreturn]] static void allocationError(int rows, int cols, int planes) {
        // rows × cols × planes × the value size, which may pass 64 bits before it is multiplied out in full.
        std::string bytes = Allocation::bytes(static_cast<long long>(rows) * cols,
                                              static_cast<std::size_t>(planes) * sizeof(T));
        throw Error("Error en asignación de memoria: Matriz con " + sizes(rows, cols, planes) + " (" + bytes +
                        " bytes)",
                    4);
    }

    // rows matrices, each cols × planes as Matrix<T>(cols, planes) makes it; null for no rows.
    static Matrix<T>* newMatrices(int rows, int cols, int planes) {
        if (rows == 0) return nullptr;
        Matrix<T>* matrices = nullptr;
        try {
            matrices = Allocation::array<Matrix<T>>(rows);
            for (int i = 0; i < rows; ++i) matrices[i].resize(cols, planes);
        } catch (...) {
            delete[] matrices;
            allocationError(rows, cols, planes);
        }
        return matrices;
    }

    void build(int rows, int cols, int planes) {
        if (rows < 0 || cols < 0 || planes < 0) sizeError(rows, cols, planes);
        data_ = newMatrices(rows, cols, planes);
        rows_ = rowCapacity_ = rows;
        cols_ = colCapacity_ = cols;
        planes_ = planeCapacity_ = planes;
    }
};

}  // namespace kelo
