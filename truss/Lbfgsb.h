#pragma once

#include <cstddef>

// L-BFGS-B 3.0, the bounded limited-memory quasi-Newton method, as the system library ships it: a Fortran 77
// routine with no C header. Every argument is passed by address; INTEGER and LOGICAL are 4-byte ints, and the
// two CHARACTER*60 arguments (task and csave) take their lengths as hidden trailing size_t values.
//
// Sizes the caller provides: wa 2mn + 5n + 11m² + 8m doubles, iwa 3n ints, lsave 4, isave 44, dsave 29.
// task must be blank-padded to its 60 characters, as Fortran strings are ("START" then 55 blanks); a
// NUL-padded task is not recognised and the routine then works on uninitialised state.
// nbd per variable: 0 unbounded, 1 lower only, 2 both, 3 upper only. iprint < 0 prints nothing.
extern "C" void setulb_(const int* n, const int* m, double* x, const double* l, const double* u, const int* nbd,
                        double* f, double* g, const double* factr, const double* pgtol, double* wa, int* iwa,
                        char* task, const int* iprint, char* csave, int* lsave, int* isave, double* dsave,
                        std::size_t taskLength, std::size_t csaveLength);
