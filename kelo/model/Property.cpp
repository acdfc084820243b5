#include "kelo/model/Property.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "kelo/model/Undefined.h"

namespace kelo {

Property::Property() : id_(Undefined::integer_), expression_(false), name_{}, evaluator_(nullptr) {}

Property::Property(const Property& other) : id_(Undefined::integer_), expression_(false), name_{}, evaluator_(nullptr) {
    *this = other;
}

Property& Property::operator=(const Property& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    expression_ = other.expression_;
    std::memcpy(name_, other.name_, sizeof(name_));
    values_.resize(other.values_.size());
    for (int i = 0; i < values_.size(); ++i) values_[i] = other.values_[i];
    evaluator_ = other.evaluator_;
    outline_ = other.outline_;
    return *this;
}

void Property::setName(const std::string& text) {
    std::size_t n = text.size() < sizeof(name_) - 1 ? text.size() : sizeof(name_) - 1;
    std::memset(name_, 0, sizeof(name_));
    std::memcpy(name_, text.data(), n);
}

namespace {

// strtod as the C locale reads numbers ('.' as the decimal point whatever the user's locale).
double readNumber(const char* text, char** end) {
    static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, end, classic);
}

}  // namespace

bool Property::profile(std::string name, Vector<double>& values) {
    const Catalogue& c = catalogue();
    for (int i = 0; i < c.names.size(); ++i) {
        const char* entry = c.names[i];
        if (name.size() == std::strlen(entry) && std::memcmp(name.data(), entry, name.size()) == 0) {
            const Vector<double>& row = c.properties[i];
            values.resize(row.size());
            for (int j = 0; j < row.size(); ++j) values[j] = row[j];
            return true;
        }
    }
    // A solid circular bar: 'C', a digit, and then nothing but the one number that strtod reads.
    double d = 0.0;
    if (name.find('\0') != std::string::npos || !diameterName(name.c_str(), d)) return false;
    if (!(d >= 1.0 && d <= 10000.0)) return false;
    double area = 3.141592653589793 * d * d / 4000000.0;
    double inertia = area * d * d / 16000000.0;
    values.resize(2);
    values[0] = area;
    values[1] = inertia;
    return true;
}

bool Property::diameterName(const char* text, double& number) {
    if (text[0] != 'C' || text[1] < '0' || text[1] > '9') return false;
    char* end = nullptr;
    const double d = readNumber(text + 1, &end);
    if (*end != '\0') return false;
    number = d;
    return true;
}

Property::Catalogue& Property::catalogue() {
    static Catalogue catalogue;
    return catalogue;
}

}  // namespace kelo
