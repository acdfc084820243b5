// The input text of a fuzzed model, read through a buffer that counts every byte taken and every move and
// gives up past a budget: a text may rightly ask for long loops, and the fuzzer is after faults, not long
// work. Writing appends, as the model reader appends each text it is given.
//
// The model's own budget of reading work (what loops and lists read again, the words they take and the
// expressions they evaluate) is lowered for a fuzzed input to fuzzReadWork, a few milliseconds of work
// without the sanitizers, and what each thing the input makes allows beyond it in the same proportion: so the
// inputs that ask for much work end on the model's own refusal, which the fuzzer then tries too, rather than
// on seconds of instrumented work.

#pragma once

#include <cstddef>
#include <ios>
#include <streambuf>
#include <string>

struct OutOfBudget {};

constexpr long long fuzzReadWork = 2000000;
constexpr long long fuzzReadWorkPerMade = 16;

class BudgetText : public std::streambuf {
public:
    explicit BudgetText(long budget) : budget_(budget) {}

    void spend(long amount) {
        budget_ -= amount;
        if (budget_ < 0) throw OutOfBudget();
    }
    void unlimited() { budget_ = 1L << 60; }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) text_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text_.append(s, std::size_t(n));
        return n;
    }
    int_type underflow() override {
        return position_ < text_.size() ? traits_type::to_int_type(text_[position_]) : traits_type::eof();
    }
    int_type uflow() override {
        spend(1);
        int_type c = underflow();
        if (c != traits_type::eof()) ++position_;
        return c;
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode) override {
        off_type base = from == std::ios_base::beg   ? 0
                        : from == std::ios_base::cur ? off_type(position_)
                                                     : off_type(text_.size());
        off_type target = base + offset;
        if (target < 0 || target > off_type(text_.size())) return pos_type(off_type(-1));
        if (target != off_type(position_)) spend(1);
        position_ = std::size_t(target);
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }

private:
    std::string text_;
    std::size_t position_ = 0;
    long budget_;
};
