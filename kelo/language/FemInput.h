#pragma once

#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelo/core/Vector.h"
#include "kelo/language/Expression.h"

namespace kelo {

// The reading side of the finite-element model: the lexer of the input language, number reading and the
// IF and FOR statements, which run while the text is read. The model class derives from it, so the readers
// call these as members of the model.
//
// A text is a std::stringstream of Windows-1252 bytes with CR LF line ends. Blanks are space and tab; '$'
// starts a comment that runs to the end of its line; '#' ends the input. Words are at most 255 bytes; a
// longer one is a data error.
class FemInput {
public:
    // Kinds of the next token, as pointNext returns them; readers test them with masks.
    static constexpr int tokenNumber = 1;       // starts with a digit or '.'
    static constexpr int tokenExpression = 2;   // '(', '+', '-', or a name of the evaluator's table
    static constexpr int tokenCommand = 8;      // section keyword
    static constexpr int tokenSubcommand = 16;  // keyword inside a section
    static constexpr int tokenIdentifier = 32;
    static constexpr int tokenColon = 64;
    static constexpr int tokenComma = 128;
    static constexpr int tokenEnd = 256;        // end of the text or the end marker '#'
    static constexpr int tokenOther = 512;

    // A value that could not be read, as readNumber returns it.
    static constexpr int readFailed = 512;

    // The longest word, title line, number list or FOR loop that a text may ask for.
    static constexpr int maxWord = 255;
    static constexpr int maxItems = 10000000;

    // Reading work, in units of about two nanoseconds of a present-day processor: every byte that a loop or a
    // reader goes back over to read again costs one, every word taken (by a reader, a statement or a branch
    // being skipped) wordWork, and an expression what its evaluation costs (Expression::work_). Reading the
    // text once is not counted: that work grows with the text. What is done while text is read again (the
    // runs of a loop after its first, the items of a list after its first, for which the rest of the line is
    // read again) is weighed against what the read makes: every thing the readers add to the model (a point,
    // a line, a material, the element or the meshing of a line that had none, the support or the load of a
    // point in a state it had none, ...) allows madeWork units, far more than a data line of a loop or a list
    // costs, and beyond what the things made allow a read may spend maxReadWork units, about a second. So a
    // model reads in time in proportion to its size however it is written, while loops over comments or
    // branches not taken, nests of costly expressions, and a line read again and again onto what the model
    // already holds are refused within about a second of such work.
    static constexpr long long maxReadWork = 500000000;
    static constexpr long long madeWork = 4000;
    static constexpr int wordWork = 40;

    std::stringstream input_;      // the text being read
    std::string title_;            // the model title (at most 255 bytes)
    Expression<double> expression_;  // parameters, FOR variables and remembered expressions
    int errorStart_;               // the line located by positionError: offset of its first byte, or -1
    int errorLength_;              // and its length

    // Control statements. An IF or FOR is known by the position right after its keyword, so a loop that
    // reads it again finds its entry. IF entry k is k + 1 in controlBlocks_, FOR entry f is -(f + 1).
    bool elseIfPending_;           // an ELSEIF was read: the next IF belongs to its chain
    Vector<bool> ifOpen_;          // the IF part is being read or skipped
    Vector<bool> ifElse_;          // the ELSE part is being read or skipped
    Vector<bool> ifTaken_;         // the condition held when last evaluated
    Vector<bool> ifElseIf_;        // opened by an ELSEIF: its END also ends the enclosing IF
    Vector<int> ifPositions_;
    Vector<int> controlBlocks_;    // every statement in the order first read
    Vector<bool> forOpen_;         // the loop runs (or its body is being skipped)
    Vector<int> forVariables_;     // index of the loop variable in the evaluator's name table
    Vector<int> forPositions_;
    Vector<int> forBodies_;        // position after the FOR line, where each repetition resumes
    Vector<double> forEnds_;
    Vector<double> forSteps_;
    // Body runs that the loops entered so far ask for, all loops together; a read starts it at 0. Past
    // maxItems the text is refused, so that nested loops cannot multiply the work beyond the cap of one loop.
    long long forRuns_;
    // Units of reading work spent so far; startReading sets it to 0.
    long long readWork_;
    // The work of reading again allowed beyond what the things made allow, and what each thing made allows:
    // maxReadWork and madeWork (tests and fuzzers lower them to try their edges cheaply).
    long long readWorkLimit_;
    long long readWorkPerMade_;
    // Things the readers added to the model so far in this read; startReading sets it to 0.
    long long made_;

    FemInput();
    virtual ~FemInput();
    FemInput(const FemInput&) = delete;
    FemInput& operator=(const FemInput&) = delete;

    // The callback handed to the evaluator; does nothing and returns false.
    static bool results(std::string& name, int index, void* data, double& value);

    // What every read does first: the FOR runs and the reading work start from 0.
    void startReading();
    // The units of reading work spent so far while text was read again: past workAllowed() the text is refused.
    long long workAgain() const { return repeatedWork_ + (repeating_ > 0 ? readWork_ - repeatStart_ : 0); }
    // What the work of reading again may come to with what has been made so far.
    long long workAllowed() const { return readWorkLimit_ + readWorkPerMade_ * made_; }
    // A reader added `count` things to the model (see madeWork).
    void made(long long count = 1) { made_ += count; }
    // Work a reader does in proportion to the model rather than to the text (a pass over every line), in the
    // same units: counted as reading work, and weighed like it when done while text is read again.
    void workDone(long long units) { spend(units); }

    // A reader that reads the rest of a line again for each item of a list after the first moves back with
    // this: from the second item on the line is read again, and that work counts as work of reading again for
    // as long as the object lives.
    class LineAgain {
    public:
        explicit LineAgain(FemInput& input) : input_(input) {}
        ~LineAgain();
        LineAgain(const LineAgain&) = delete;
        LineAgain& operator=(const LineAgain&) = delete;
        // Moves the stream to `start`, where the line of item `item` (0 the first) is read.
        void moveTo(std::stringstream& stream, int start, int item);

    private:
        FemInput& input_;
        bool again_ = false;
    };

    // Lexer.
    // Appends the whole file to text with CR LF line ends (a lone LF or CR becomes CR LF). A name written
    // between double quotes is taken without them. Returns true when the file cannot be opened; throws a
    // data error naming the file when it reaches `limit` characters (a line end counts two), and one naming
    // the line of a zero byte, which no text holds. A file that is well-formed UTF-8 and not plain ASCII is
    // taken as UTF-8 and appended in the program's single-byte characters; one of its characters that has
    // none is a data error naming its line. Any other file is appended byte for byte. A UTF-8 byte-order mark
    // that opens the file is dropped first: the file reads as it would without it.
    static bool readFile(const char* name, std::string& text, int limit);
    // Skips white space, comments and the end marker and tells what comes next, consuming nothing of it;
    // with `control` true first carries out the IF and FOR lines found there.
    int pointNext(std::stringstream& stream, bool control);
    // Reads the next word (blanks before it are consumed); with `back` true leaves it unread.
    void readNext(std::stringstream& stream, std::string& word, bool back);
    // Plain stream extraction of a number; text where the number must stand is a data error.
    void readNext(std::stringstream& stream, int& value);
    void readNext(std::stringstream& stream, double& value);
    // When word is the title keyword, stores the rest of the line as the title and returns true.
    bool readTitle(std::stringstream& stream, const std::string& word);
    // Consumes blanks; true when a line end follows (end of text, LF, CR, '#', '$').
    bool endLine(std::stringstream& stream);
    // Consumes white space and comments; true when the end of the text or the end marker follows.
    bool endFile(std::stringstream& stream);
    // Consumes blanks; a data error naming `instruction` unless a line end follows.
    void checkEndLine(std::stringstream& stream, const std::string& instruction);
    // Whether the next word starts with a name of the evaluator's table; consumes nothing of the word.
    bool nextParameter(std::stringstream& stream);
    // Whether the next word is a keyword; kind becomes 8 (section) or 16 (inside a section).
    bool nextCommand(std::stringstream& stream, int& kind);
    // Whether the next word is an identifier (letters, '_', digits after the first, up to ! < = >).
    bool nextIdentifying(std::stringstream& stream);
    // Locates the line of input_ that holds the last byte read (errorStart_, errorLength_). A display that
    // counts a line end differently passes the difference per line end as `extra`.
    void positionError(int extra);

    // Control statements: carries out an IF, ELSEIF, ELSE, FOR or END line at the position and returns
    // true; false when the next word is none of them (the stream then stands at that word). With `execute`
    // false an IF line is registered without evaluating its conditions (a branch being skipped).
    bool checkControl(std::stringstream& stream, bool execute);

    // Numbers. The status of a value (1 constant, 2 names something, 4 depends on x1) or readFailed, with
    // the word that was read left in `word`. With `expression` false, plain stream extraction. The double
    // read into `value` stays remembered with its address when its status is 2 or 4.
    int readNumber(std::stringstream& stream, double& value, std::string& word, bool control, bool expression,
                   bool cutComma);
    // Rounded half away from zero; a value outside the int range is not read.
    int readNumber(std::stringstream& stream, int& value, std::string& word, bool control, bool expression,
                   bool cutComma);
    int readNumber(std::stringstream& stream, bool& value, std::string& word, bool control, bool expression,
                   bool cutComma);
    // Rewrites a word that failed to read into the tail of the reader's message: a specific fault (true) or
    // " adjective [word]" (false).
    bool checkExpression(std::string& word, const char* adjective);
    // A list of numbers with ranges start:end:step, separated by ','. True on failure.
    bool readLinespace(std::stringstream& stream, Vector<double>& list, std::string& word);
    // A list of identifiers (numbers truncated to int) or TODOS/TODAS, which sets `all`. True on failure or
    // when another keyword stands there.
    bool readLinespace(std::stringstream& stream, Vector<int>& list, std::string& word, bool& all);

protected:
    // What clearing the model does to the input state; errorStart_ and errorLength_ keep their values.
    void clearInput();

private:
    // Stream access through the stream's buffer, so that moving back always works, also after the end has
    // been seen, and every byte value (0xFF too) is an ordinary character. peek and get give -1 at the end.
    // (Defined here: the lexer calls them for every byte it reads.)
    static std::streambuf* buffer(std::stringstream& stream) { return static_cast<std::ios&>(stream).rdbuf(); }
    static int peek(std::stringstream& stream) {
        const int c = buffer(stream)->sgetc();
        return c == std::char_traits<char>::eof() ? -1 : c;
    }
    static int get(std::stringstream& stream) {
        const int c = buffer(stream)->sbumpc();
        return c == std::char_traits<char>::eof() ? -1 : c;
    }
    static int tell(std::stringstream& stream);
    static void seek(std::stringstream& stream, int position);
    static bool isLineEnd(int c) { return c < 0 || c == '\n' || c == '\r' || c == '#' || c == '$'; }
    static void skipBlanks(std::stringstream& stream);
    static void skipWhite(std::stringstream& stream);  // white space and comments
    static void skipComment(std::stringstream& stream);
    static void skipLine(std::stringstream& stream);
    static void readWord(std::stringstream& stream, std::string& word);
    static std::string quote(const std::string& text);  // cut for a message
    static std::string wordAt(std::stringstream& stream, int start);

    // Control statements. The entries are found by position through the maps, and the open ones through the
    // stacks (innermost last; an entry closed meanwhile is dropped when it comes to the top), so that a text of
    // n statements is carried out in time proportional to n.
    std::unordered_map<int, int> ifEntries_;   // position of an IF -> its entry
    std::unordered_map<int, int> forEntries_;  // position of a FOR -> its entry
    std::vector<int> openBlocks_;              // controlBlocks_ codes of the open IF and FOR statements
    std::vector<int> openIfParts_;             // IF entries whose IF part is open
    bool blockOpen(int block) const;
    struct Skip {
        int kind;   // -1 nothing to skip, 0 IF part, 1 ELSE part, 2 FOR body
        int entry;
    };
    bool control(std::stringstream& stream, bool execute, Skip& skip);
    bool controlIf(std::stringstream& stream, bool execute, Skip& skip);
    bool controlElse(std::stringstream& stream, const std::string& word, bool elseIf, Skip& skip);
    bool controlFor(std::stringstream& stream, bool execute, Skip& skip);
    bool controlEnd(std::stringstream& stream, const std::string& word, int start);
    void skipBlock(std::stringstream& stream, Skip first);
    bool skipDone(const Skip& skip) const;
    int readControlValue(std::stringstream& stream, double& value, std::string& word, bool cutComma);

    // Per FOR entry: its body is stepped over once rather than run (the loop stands in a branch being
    // skipped, or its range is empty); the loop is in a run after its first, so that what it reads counts as
    // read again.
    std::vector<char> forPassed_;
    std::vector<char> forRepeating_;
    // Per FOR entry: the things made when its current first run began.
    std::vector<long long> forMadeBefore_;
    // How many open FOR entries have each variable (by its index in the evaluator's table), and the variable
    // each entry is counted under (-1 none): a new loop over a name that no open loop uses is found so at
    // once, however many loops the text holds.
    std::unordered_map<int, int> openLoopVariables_;
    std::vector<int> countedVariable_;
    void trackLoop(int f);

    // Reading work (see maxReadWork): loops in a repeated run and readers reading a line again, and the work
    // count when that number last rose from 0.
    int repeating_ = 0;
    long long repeatStart_ = 0;
    long long repeatedWork_ = 0;  // spent while reading again, up to repeatStart_
    void spend(long long units) {
        readWork_ += units;
        if (repeating_ > 0 && workAgain() > workAllowed()) workExceeded();
    }
    void startRepeating();
    void stopRepeating();
    [[noreturn]] void workExceeded() const;
};

}  // namespace kelo
