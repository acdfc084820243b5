// Feeds arbitrary bytes to the reader of an input text: tokens, numbers and expressions, number lists,
// titles, and the IF and FOR statements that run while the text is read; then to the general model reader
// (fuzz_model.cpp). Data errors (kelo::Error) are the expected outcome of bad input, and so is a failed
// allocation past the input's memory budget; anything else (a crash, a sanitizer report, another exception, a
// hang) is a finding.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

#include "budget_text.h"
#include "memory_budget.h"
#include "kelo/core/Error.h"
#include "kelo/core/Vector.h"
#include "kelo/language/FemInput.h"
#include "kelo/language/LanguageFem.h"

void fuzzModel(const std::string& bytes);

namespace {

using kelo::FemInput;

class Reader : public FemInput {
public:
    using FemInput::clearInput;
};

const char* const adjective = "no v\xE1lido";

// What a turn of the token loop costs of the input's budget.
constexpr long tokenCost = 64;

// Reads the whole text the way the section readers do, varying the read at each token.
void readText(Reader& reader, BudgetText& text)
{
    std::stringstream& s = reader.input_;
    std::deque<double> values;  // values read stay at their addresses: remembered expressions point here
    std::string word;
    for (unsigned turn = 0;; ++turn) {
        // Each turn of this loop is work of the harness's own (a value remembered, a message made) that the
        // bytes it reads do not pay for: a short loop of a few bytes the readers refuse at once would keep it
        // busy for seconds. Every turn costs as much as a long token does.
        text.spend(tokenCost);
        int kind = reader.pointNext(s, true);
        if (kind == FemInput::tokenEnd) break;
        if (kind & (FemInput::tokenNumber | FemInput::tokenExpression | FemInput::tokenIdentifier)) {
            int status = 0;
            switch (turn % 6) {
            case 0:
                values.emplace_back();
                status = reader.readNumber(s, values.back(), word, true, true, false);
                break;
            case 1: {
                int n = 0;
                status = reader.readNumber(s, n, word, true, true, turn % 4 == 1);
                break;
            }
            case 2: {
                bool flag = false;
                status = reader.readNumber(s, flag, word, false, true, true);
                break;
            }
            case 3: {
                kelo::Vector<double> list;
                if (reader.readLinespace(s, list, word)) status = FemInput::readFailed;
                text.spend(list.size());
                break;
            }
            case 4:
                values.emplace_back();
                status = reader.readNumber(s, values.back(), word, true, false, false);
                break;
            default: {
                int command = 0;
                reader.readNext(s, word, true);
                reader.nextParameter(s);
                reader.nextCommand(s, command);
                reader.nextIdentifying(s);
                reader.readNext(s, word, false);
                if (turn % 12 == 5)
                    reader.checkEndLine(s, word);
                else
                    reader.endLine(s);
                break;
            }
            }
            if (status == FemInput::readFailed) reader.checkExpression(word, adjective);
        } else if (kind == FemInput::tokenSubcommand) {
            kelo::Vector<int> list;
            bool all = false;
            if (reader.readLinespace(s, list, word, all)) reader.checkExpression(word, adjective);
            text.spend(list.size());
        } else if (kind == FemInput::tokenCommand) {
            reader.readNext(s, word, false);
            if (!reader.readTitle(s, word)) reader.endLine(s);
        } else if (kind == FemInput::tokenOther && turn % 7 == 0) {
            int n = 0;
            reader.readNext(s, n);
        } else {
            reader.readNext(s, word, false);
            if (word.empty()) break;
        }
    }
    // A statement left open is reported at the end of the text, as the readers do.
    for (int k = 0; k < reader.ifOpen_.size(); ++k)
        if (reader.ifOpen_[k] || reader.ifElse_[k]) throw kelo::Error("Error en datos: 'IF' sin 'END'", 3);
    for (int k = 0; k < reader.forOpen_.size(); ++k)
        if (reader.forOpen_[k]) throw kelo::Error("Error en datos: 'FOR' sin 'END'", 3);
    reader.endFile(s);
    reader.expression_.actualize(FemInput::results, &reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The finite-element vocabulary: the general model reader's keywords.
    static const bool vocabulary = (kelo::LanguageFem::initialize(), true);
    (void)vocabulary;

    std::string bytes(reinterpret_cast<const char*>(data), size);
    BudgetText text(300000);
    text.sputn(bytes.data(), std::streamsize(bytes.size()));
    Reader reader;
    reader.readWorkLimit_ = fuzzReadWork;
    reader.readWorkPerMade_ = fuzzReadWorkPerMade;
    std::ios& stream = reader.input_;
    std::streambuf* own = stream.rdbuf(&text);
    try {
        MemoryBudget memory;
        readText(reader, text);
    } catch (const std::bad_alloc&) {
        // The memory budget ran out where the lexer lets the system's failure through (a list's room).
        text.unlimited();
    } catch (const kelo::Error&) {
        text.unlimited();
        reader.positionError(0);
        reader.positionError(-1);
    } catch (const OutOfBudget&) {
    }
    stream.rdbuf(own);
    reader.clearInput();
    fuzzModel(bytes);
    return 0;
}
