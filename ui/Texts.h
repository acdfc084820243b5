#pragma once

#include <QString>

#include <string>

#include "kelo/language/Language.h"

namespace ui {

// A text of the program (Spanish, Latin-1) as the user sees it: translated into the current language.
inline QString shown(const std::string& text) {
    return QString::fromLatin1(kelo::Language::translate(text, 0, 0));
}

// A text typed or shown by Qt as the program's Latin-1 bytes.
inline std::string latin1(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace ui
