#pragma once

#include <gtest/gtest.h>

#include "kelo/core/Error.h"

// The error a call throws; a call that throws nothing fails the test and gives an error of kind -1.
template <class F>
kelo::Error errorOf(F&& call) {
    try {
        call();
    } catch (const kelo::Error& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return kelo::Error(-1);
}
