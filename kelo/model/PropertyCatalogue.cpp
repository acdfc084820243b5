#include "kelo/model/Property.h"

namespace kelo {

namespace {

struct CatalogueRow {
    const char* name;
    double values[8];   // area, second moment of area, six dimensions
};

#include "kelo/model/PropertyCatalogue.inc"

}  // namespace

// Series in table order: IPN 0-20, IPE 21-38, HE...A 39-57, HE...B 58-76, HE...M 77-95, UPN 96-111, T 112-121,
// C (tubes) 122-138, R (rectangular tubes) 139-250. Dimensions per series: IPN h, b, web, flange, slope 0.14, 0;
// IPE and HE h, b, web, flange, 0, 0; UPN h, b, twice the web, flange, slope 0.08, centroid from the back of the
// web; T h, b, web, flange, slope 0.04, centroid from the outer face of the flange; C D, D, wall, 0, 0, 0;
// R h, b, wall, 0, 0, 0. Every number is a published table value but the tee values that the table's
// header lists as computed from the tee's standard shape.
Property::Catalogue::Catalogue() : names(251), properties(251, 2), dimensions(251, 6) {
    for (int i = 0; i < 251; ++i) {
        const CatalogueRow& row = kCatalogue[i];
        names[i] = row.name;
        properties[i][0] = row.values[0];
        properties[i][1] = row.values[1];
        for (int j = 0; j < 6; ++j) dimensions[i][j] = row.values[2 + j];
    }
}

}  // namespace kelo
