/*
 * Checks the starting language code and that string literals are compiled as Latin-1.
 */
#include "kelo/core/LanguageSetting.h"

#include <gtest/gtest.h>

TEST(LanguageSetting, StartsInEnglishAndTextsAreLatin1) {
    EXPECT_EQ(kelo::LanguageSetting::language_, 1);
    const char* text = "Versión";
    // In UTF-8 this byte would be 0xC3.
    EXPECT_EQ(static_cast<unsigned char>(text[5]), 0xF3);
}
