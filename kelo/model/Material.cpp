#include "kelo/model/Material.h"

#include <algorithm>
#include <cstring>

#include "kelo/language/Language.h"
#include "kelo/model/Undefined.h"

namespace kelo {

Material::Material()
    : id_(Undefined::integer_),
      label_{},
      young_(Undefined::real_),
      poisson_(Undefined::real_),
      density_(Undefined::real_),
      expansion_(Undefined::real_),
      conductivity_(Undefined::real_) {}

Material::Material(const Material& other) : label_{} { *this = other; }

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    std::memcpy(label_, other.label_, sizeof(label_));
    young_ = other.young_;
    poisson_ = other.poisson_;
    density_ = other.density_;
    expansion_ = other.expansion_;
    conductivity_ = other.conductivity_;
    return *this;
}

Material::~Material() = default;

void Material::setLabel(const std::string& text) {
    std::size_t n = std::min(text.size(), sizeof(label_) - 1);
    std::memset(label_, 0, sizeof(label_));
    std::memcpy(label_, text.data(), n);
}

bool Material::material(std::string name, Vector<double>& values) {
    const Vector<const char*>& names = library().names;
    const Matrix<double>& rows = library().properties;
    for (int i = 0; i < names.size(); ++i) {
        if (Language::matchCommand(name, names[i])) {
            values.resize(rows[i].size());
            for (int j = 0; j < rows[i].size(); ++j) values[j] = rows[i][j];
            return true;
        }
    }
    return false;
}

// The concrete moduli are E = 8500 (fck + 8)^(1/3) MPa for the grade fck, kept as the numbers computed once.
Material::Library::Library()
    : names(20, "ACERO", "ALUMINIO", "MAGNESIO", "TITANIO", "HORMIGÓN20", "HORMIGÓN25", "HORMIGÓN30",
            "HORMIGÓN35", "HORMIGÓN40", "HORMIGÓN45", "HORMIGÓN50", "MADERA_C14", "MADERA_C16", "MADERA_C18",
            "MADERA_C22", "MADERA_C24", "MADERA_C27", "MADERA_C30", "MADERA_C35", "MADERA_C40"),
      properties(20, 4,
                 2.1e11, 0.3, 7850.0, 1.2e-5,                    // ACERO
                 7.06e10, 0.345, 2700.0, 2.35e-5,                // ALUMINIO
                 4.5e10, 0.29, 1740.0, 2.7e-5,                   // MAGNESIO
                 1.07e11, 0.34, 4510.0, 9e-6,                    // TITANIO
                 25811006260.94313, 0.2, 2500.0, 1e-5,           // HORMIGÓN20
                 27264041804.964523, 0.2, 2500.0, 1e-5,          // HORMIGÓN25
                 28576790957.791187, 0.2, 2500.0, 1e-5,          // HORMIGÓN30
                 29778883513.28715, 0.2, 2500.0, 1e-5,           // HORMIGÓN35
                 30891050078.14637, 0.2, 2500.0, 1e-5,           // HORMIGÓN40
                 31928428910.879112, 0.2, 2500.0, 1e-5,          // HORMIGÓN45
                 32902451445.33627, 0.2, 2500.0, 1e-5,           // HORMIGÓN50
                 7e9, 0.3, 290.0, 6e-6,                          // MADERA_C14
                 8e9, 0.3, 310.0, 6e-6,                          // MADERA_C16
                 9e9, 0.3, 320.0, 6e-6,                          // MADERA_C18
                 1e10, 0.3, 340.0, 6e-6,                         // MADERA_C22
                 1.1e10, 0.4, 350.0, 6e-6,                       // MADERA_C24
                 1.2e10, 0.4, 370.0, 6e-6,                       // MADERA_C27
                 1.2e10, 0.4, 380.0, 6e-6,                       // MADERA_C30
                 1.3e10, 0.4, 400.0, 6e-6,                       // MADERA_C35
                 1.4e10, 0.4, 420.0, 6e-6) {}                    // MADERA_C40

Material::Library& Material::library() {
    static Library library;
    return library;
}

// Bound here rather than in the header, so that the element library, which reads materials, does not refer
// back to this file from every source that includes the header.
const Vector<const char*>& Material::names_ = Material::library().names;
const Matrix<double>& Material::properties_ = Material::library().properties;

}  // namespace kelo
