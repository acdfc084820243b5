#pragma once

#include <string>
#include <type_traits>

namespace kelo {

// Helpers for 8-bit Spanish text in Windows-1252. Static members only.
//
// Letters are A-Z, a-z and the twelve accented letters Á É Í Ñ Ó Ú á é í ñ ó ú; no other byte of 0x80 to 0xFF
// is a letter here. strupr and wstr2str(wide text) return a pointer into the one shared buffer string_,
// which their next call and every strcmp overwrite: copy the result before the next such call.
class Str {
public:
    Str() = delete;

    // The shared result buffer of strupr, wstr2str and strcmp.
    static inline std::string string_;
    // The column mark that textTab puts before each column and convertText turns into a blank or a tab.
    static constexpr char columnMark_ = '\xA0';

    static bool isalpha(char c);
    static bool isTilde(char c);  // one of the twelve accented letters
    static bool isalnum(char c);
    static bool isupper(char c);  // A-Z and Á É Í Ñ Ó Ú
    // a-z to A-Z and á é í ñ ó ú to Á É Í Ñ Ó Ú; every other byte unchanged.
    static char toupper(char c);
    // The text upper-cased as toupper does, in string_.
    static const char* strupr(const char* text);
    // The accented vowels lose their accent; ñ and Ñ become n and N only with withN.
    static std::string offTilde(std::string text, bool withN);
    static char offTilde(char c, bool withN);
    static bool anyAlpha(std::string text);
    static bool anyTilde(std::string text);
    // -1, 0 or 1 in the Spanish order of keywords: case, accents on vowels, '_' against a blank and hyphens do
    // not count, and N sorts before Ñ (CANA, CAÑA, CAPA). Overwrites string_.
    static int strcmp(const char* a, const char* b);

    // Decimal integer, right-aligned with blanks in a field of at least `width` characters (0: no padding).
    static std::string format(int n, int width);
    static std::string format(long long n, int width);
    // A real with an optional unit. notation: 1 fixed, 2 scientific, other general (%g). precision 0 means 6
    // (general, scientific) or no decimals (fixed). width pads the number alone. unit: 0 none, 1 bytes,
    // 2 flops, 3 seconds; any other unit gives an empty text. '.' is always the decimal separator.
    static std::string format(double x, int precision, int width, int notation, int unit);
    // The text right-aligned in a field of at least `width` characters, padded on the left with `fill`.
    static std::string format(std::string text, int width, char fill);

    // A line of n columns: each column is the lead byte and its text (first, then the further texts), padded
    // to firstWidth (first column) or width (the others) with blanks before it when right, else after it.
    // A longer text is not cut.
    template <class... Texts>
        requires(std::is_convertible_v<Texts, const char*> && ...)
    static std::string textTab(char lead, bool right, int firstWidth, int width, int n, const char* first,
                               Texts... texts) {
        const char* columns[] = {first, static_cast<const char*>(texts)...};
        int given = static_cast<int>(sizeof...(Texts)) + 1;
        return columnLine(lead, right, firstWidth, width, n < given ? n : given, columns);
    }

    // Position of the first whole-word occurrence of word in text (case-sensitive; a plural S or s behind it
    // is accepted), or std::string::npos.
    static std::string::size_type findWord(std::string text, std::string word);
    // The same, for an occurrence that starts at from or later.
    static std::string::size_type findWord(const std::string& text, const std::string& word,
                                           std::string::size_type from);
    // Replace every occurrence (replaceTexts) or every whole-word occurrence (replaceWords) of the searched
    // text, searching again from the start after each replacement. An empty searched text changes nothing;
    // a replacement that holds the searched text is put in once per occurrence of the original text.
    static void replaceTexts(std::string& text, std::string find, std::string replacement);
    static void replaceWords(std::string& text, std::string word, std::string replacement);
    // Prepares a results text for output. Without finish the column marks become blanks. With finish, runs of
    // blanks shrink to one, blanks next to a column mark go, the text ends with one line feed (in place of a
    // final line end, or added behind a last line that has none), '.' becomes ',' when the interface language is
    // Spanish, and the column marks become tabs. An empty text stays empty.
    static void convertText(std::string& text, bool finish);

    // Narrows a wide text: the low byte of each unit, in string_.
    static const char* wstr2str(const wchar_t* text);
    static const char* wstr2str(const char16_t* text);
    // Narrow texts are returned as they are, so that callers can pass either kind.
    static const char* wstr2str(const char* text) { return text; }
    static char* wstr2str(char* text) { return text; }

private:
    static std::string columnLine(char lead, bool right, int firstWidth, int width, int n,
                                  const char* const* texts);
};

}  // namespace kelo
