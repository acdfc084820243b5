// The section readers of the data text: parameters, points, materials, properties, elements, supports and
// loads; what each accepts and the exact text of each refusal.
#include "femqor_test_support.h"
#include "kelo/model/Property.h"
#include "truss/MaterialQor.h"

using namespace femqor_test;
using kelo::FemQor;

namespace {

// GoogleTest builds a fresh fixture and calls SetUp before each test body, so the vocabulary is
// set even when a single test is run alone. The tests share no model: each one creates its own
// FemQor, or lets a helper read the text.
class FemQorSections : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }
};

// One row of a refusal table. The text is a std::string because many rows join a common head with
// the faulty line, while the message is a plain literal holding the full expected wording,
// brackets included.
struct Refusal {
    std::string text;
    const char* message;
};

// EXPECT_EQ rather than an assertion that stops, so one wrong message does not hide the rows after
// it. The streamed text tells which row failed, since a table shares this one line.
void expectRefusals(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) EXPECT_EQ(readError(c.text), c.message) << c.text;
}

// ---- Parameters ----

TEST_F(FemQorSections, ParametersDefineNamesForLaterNumbers) {
    // Definitions are evaluated in reading order: luz is 10, flecha is 10/2 = 5, and n3 is (5+1)*2
    // = 12 although it stands in a second section opened with the English keyword. Point 1 is then
    // (10, 5), and point 2 is (-10, 12), with the sign applied to a name.
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PARÁMETROS luz 10 flecha luz/2", "PARAMETERS n3 (flecha+1)*2", "PUNTOS",
                                        "1 luz flecha", "2 -luz n3"})));
    EXPECT_EQ(model.points_[0]->coordinates_[0], 10.0);
    EXPECT_EQ(model.points_[0]->coordinates_[1], 5.0);
    EXPECT_EQ(model.points_[1]->coordinates_[0], -10.0);
    EXPECT_EQ(model.points_[1]->coordinates_[1], 12.0);
    // A parameter may depend on x1; a coordinate that uses it is refused.
    FemQor variable;
    // The definition alone must read without error, which shows that the refusal below comes from
    // using v as a coordinate and not from defining it.
    ASSERT_FALSE(readText(variable, lines({"PARÁMETROS v x1*2"})));
    EXPECT_EQ(readError(lines({"PARÁMETROS v x1*2", "PUNTOS", "1 v 0"})),
              "Error en datos: Punto [1] con coordenada no válida [v]");
}

// Blanks separate values, so an expression has to be written without them. In "1 * 2" the star is
// reported as a second value after 1, whereas in "1 + 2" the plus is taken for the next parameter
// name and refused as such. The name pi counts as repeated although the text never defined it,
// because a new model already holds it; x1 is refused as reserved instead.
TEST_F(FemQorSections, ParametersRefused) {
    expectRefusals({
        {"PARÁMETROS largo 1 2", "Error en datos: Parámetro [largo] definido con más de un número o expresión [1 y 2]"},
        {"PARÁMETROS largo 1 * 2", "Error en datos: Parámetro [largo] definido con más de un número o expresión [1 y *]"},
        {"PARÁMETROS largo 1 + 2", "Error en datos: Parámetro incorrecto [+]"},
        {"PARÁMETROS largo\r\n", "Error en datos: Parámetro sin definir [largo]"},
        {"PARÁMETROS la_rgo 1", "Error en datos: Parámetro incorrecto [la_rgo]"},
        {"PARÁMETROS año 1", "Error en datos: Parámetro incorrecto [año]"},
        {"PARÁMETROS x1 1", "Error en datos: Parámetro reservado [x1]"},
        {"PARÁMETROS pi 1", "Error en datos: Parámetro repetido [pi]"},
        {"PARÁMETROS a 1\r\nPARÁMETROS a 2", "Error en datos: Parámetro repetido [a]"},
        {"PARÁMETROS a 1/0", "Error en datos: Expresión con denominador nulo [1/0]"},
        {"PARÁMETROS a )", "Error en datos: Parámetro [a] definido incorrectamente [)]"},
        {"PARÁMETROS a b", "Error en datos: Parámetro [a] definido con parámetro inexistente [b]"},
    });
}

TEST_F(FemQorSections, RefusedParameterLeavesNoRow) {
    FemQor model;
    // A new model already holds some names, so the count is taken before reading and the later
    // checks are relative to it. The same baseline serves the two other models, which start out
    // equal.
    const int names = model.expression_.size();
    errorOf([&] { readText(model, "PARÁMETROS a 1 2"); });
    EXPECT_EQ(model.expression_.size(), names);
    FemQor repeated;
    // The first a is complete before the second one is refused, so exactly one row is added. A
    // refusal undoes the faulty definition, not the ones read before it.
    errorOf([&] { readText(repeated, "PARÁMETROS a 1 a 2"); });
    EXPECT_EQ(repeated.expression_.size(), names + 1);
    FemQor faulty;
    // Here the name b is good and its value 1/0 is what fails, so this covers a fault found after
    // the name was read. Only a remains.
    errorOf([&] { readText(faulty, "PARÁMETROS a 2 b 1/0"); });
    EXPECT_EQ(faulty.expression_.size(), names + 1);
    // Names and values are kept in step: if the value of b stayed behind without its name, the
    // values would outnumber the names.
    EXPECT_EQ(faulty.expression_.symbolValues_.size(), std::size_t(names + 1));
}

TEST_F(FemQorSections, ParametersEndAtANumberOrCommand) {
    // A number at the start of a line ends the section: it reaches the model reader as a word.
    EXPECT_EQ(readError(lines({"PARÁMETROS a 1", "2b 3"})), "Error en datos: Instrucción incorrecta [2b] (debe empezar por letra)");
    FemQor model;
    // A command word ends the section too. PUNTOS is not taken for another parameter name, and a
    // is still known when the point is read.
    ASSERT_FALSE(readText(model, lines({"PARÁMETROS a 1", "PUNTOS", "1 a 0"})));
    EXPECT_EQ(model.points_.size(), 1);
}

// ---- Points ----

TEST_F(FemQorSections, PointsAccepted) {
    // The points lie close to the limit for coincidence. Point 10 is 1e-6 from the first point and
    // is accepted, while the refusal table has 5e-7 refused. Point 5 differs from the first by
    // only 5e-7 in x but by 1 in y, so one nearly equal coordinate is not enough to make two
    // points coincide.
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PUNTOS", "2.5 0 0", "-7 1 0", "5 5e-7 1", "POINTS", "10 1e-6 0"})));
    // The second section adds to the first: three points come from PUNTOS and one from POINTS.
    ASSERT_EQ(model.points_.size(), 4);
    EXPECT_EQ(model.points_[0]->id_, 3);  // 2.5 rounds half away from zero
    EXPECT_EQ(model.points_[1]->id_, -7);
    EXPECT_EQ(model.numDimensions(), 2);
    // A line that starts with a word ends the section.
    EXPECT_EQ(readError(lines({"PUNTOS", "1 0 0", "abc 1 1"})), "Error en datos: Instrucción no válida [abc]");
}

// The number of dimensions is the count of values after the identifier, so "1 0 0 0" is a point in
// three dimensions and "1 0" a point in one. The first point fixes the count for the later ones,
// which get a different message. Coincidence depends on the coordinates and repetition on the
// identifier: "1 1 1" is refused after "1 0 0" although the two places differ.
TEST_F(FemQorSections, PointsRefused) {
    expectRefusals({
        {"PUNTOS\r\n1 0 0 0", "Error en datos: Punto en problema tridimensional (no implementado)"},
        {"PUNTOS\r\n1 0", "Error en datos: Número de dimensiones no válido [1]"},
        {"PUNTOS\r\n1 0 0 0 0", "Error en datos: Número de dimensiones no válido [4]"},
        {"PUNTOS\r\n1 0 0\r\n2 1 1 1", "Error en datos: Punto [2] con número de dimensiones diferente [3] a las del primer punto"},
        {"PUNTOS\r\n1 0 0\r\n2 5e-7 0", "Error en datos: Puntos coincidentes [1 y 2]"},
        {"PUNTOS\r\n4 0 0\r\n1 3 0\r\n9 3 0.0000004", "Error en datos: Puntos coincidentes [1 y 9]"},
        {"PUNTOS\r\n1 0 0\r\n1 1 1", "Error en datos: Punto repetido [1]"},
        {"PUNTOS\r\n(1 0 0", "Error en datos: Punto no válido [(1]"},
        {"PUNTOS\r\n1 0 a", "Error en datos: Punto [1] con coordenada con parámetro inexistente [a]"},
        {"PUNTOS\r\n1 0 1+*2", "Error en datos: Punto [1] con coordenada con dos operadores unidos [+ y *]"},
    });
}

TEST_F(FemQorSections, RefusedPointIsNotKept) {
    FemQor model;
    // Point 2 has four coordinates where point 1 has two, and two of them use the parameter a. The
    // refusal therefore comes for a row that involves expressions, not just plain numbers.
    errorOf([&] { readText(model, lines({"PARÁMETROS a 1", "PUNTOS", "1 0 0", "2 a 0 a 7"})); });
    ASSERT_EQ(model.points_.size(), 1);
    EXPECT_EQ(model.points_[0]->id_, 1);
    // The refused point's remembered expressions went with it.
    for (double* target : model.expression_.rememberedTargets_)
        EXPECT_TRUE(target == &model.points_[0]->coordinates_[0] || target == &model.points_[0]->coordinates_[1]);
}

// ---- Materials and properties ----

TEST_F(FemQorSections, MaterialsAccepted) {
    // The four rows cover both languages, lower case, and names cut to three letters such as YOU,
    // DEN and TEN. Zero is accepted for density and stress.
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"MATERIALES", "1 YOUNG 2.1e11 DENSIDAD 7850 TENSIÓN 2.6e8 1.3e8",
                                        "MATERIALS", "2 young 5 4 density 0 stress 0", "3", "4 YOU 1 DEN 2 3 TEN 4"})));
    ASSERT_EQ(model.materials_.size(), 4);
    // The model lists materials through a base type, so the cast is needed to reach the fields
    // checked here.
    auto* a = dynamic_cast<kelo::MaterialQor*>(model.materials_[0]);
    EXPECT_EQ(a->young_, 2.1e11);
    // With a single value, compression takes the value given for tension. With two values the
    // first is for tension and the second for compression, as in 2.6e8 and 1.3e8 below.
    EXPECT_EQ(a->youngCompression_, 2.1e11);
    EXPECT_EQ(a->density_, 7850.0);
    EXPECT_EQ(a->densityCompression_, 7850.0);
    EXPECT_EQ(a->stressTension_, 2.6e8);
    EXPECT_EQ(a->stressCompression_, 1.3e8);
    auto* b = dynamic_cast<kelo::MaterialQor*>(model.materials_[1]);
    EXPECT_EQ(b->young_, 5.0);
    EXPECT_EQ(b->youngCompression_, 4.0);
    EXPECT_EQ(b->stressTension_, 0.0);
    auto* c = dynamic_cast<kelo::MaterialQor*>(model.materials_[2]);
    // Material 3 names no property, and its fields hold -2147483647. Given values cannot be
    // confused with this mark, since a modulus must be positive and a density or stress limit must
    // not be negative.
    EXPECT_EQ(c->young_, -2147483647.0);
    EXPECT_EQ(c->stressCompression_, -2147483647.0);
    auto* d = dynamic_cast<kelo::MaterialQor*>(model.materials_[3]);
    EXPECT_EQ(d->densityCompression_, 3.0);
    EXPECT_EQ(d->stressCompression_, 4.0);
}

// A property takes at most two values, so the 3 in "YOUNG 1 2 3" is read as a property name and
// refused as one. The modulus must be above zero, while density and stress limit may be zero; the
// second value is tested like the first. A $ starts a comment, which leaves TENSIÓN without a
// value. Repetition is found across sections, not just within one.
TEST_F(FemQorSections, MaterialsRefused) {
    expectRefusals({
        {"MATERIALES\r\n1 YOUNG 1 2 3", "Error en datos: Material [1] con propiedad no válida [3]"},
        {"MATERIALES\r\n1 POISSON 0.3", "Error en datos: Material [1] con propiedad no válida [POISSON]"},
        {"MATERIALES\r\n1 YOUNG 0", "Error en datos: Material [1] con módulo de elasticidad longitudinal no positivo [0]"},
        {"MATERIALES\r\n1 YOUNG 5 -1", "Error en datos: Material [1] con módulo de elasticidad longitudinal no positivo [-1]"},
        {"MATERIALES\r\n1 DENSIDAD 1 -2", "Error en datos: Material [1] con densidad negativa [-2]"},
        {"MATERIALES\r\n1 TENSIÓN -0.5", "Error en datos: Material [1] con límite de tensión negativo [-0.5]"},
        {"MATERIALES\r\n1 YOUNG", "Error en datos: Material [1] con módulo de elasticidad longitudinal no definido"},
        {"MATERIALES\r\n1 YOUNG 1 DENSIDAD", "Error en datos: Material [1] con densidad no definida"},
        {"MATERIALES\r\n1 TENSIÓN $ none", "Error en datos: Material [1] con límite de tensión no definido"},
        {"MATERIALES\r\n1 YOUNG b", "Error en datos: Material [1] con módulo de elasticidad longitudinal con parámetro inexistente [b]"},
        {"MATERIALES\r\n1 DENSIDAD TODOS", "Error en datos: Material [1] con densidad no válida [TODOS]"},
        {"MATERIALES\r\n1\r\nMATERIALES\r\n1", "Error en datos: Material repetido [1]"},
        {"MATERIALES\r\n(", "Error en datos: Material no válido [(]"},
    });
    FemQor model;
    // Material 1 was complete before material 2 failed, so it stays, and the refused one is not
    // added.
    errorOf([&] { readText(model, lines({"MATERIALES", "1 YOUNG 1", "2 YOUNG 0"})); });
    EXPECT_EQ(model.materials_.size(), 1);
}

TEST_F(FemQorSections, PropertiesAccepted) {
    FemQor model;
    ASSERT_FALSE(readText(model, lines({"PARÁMETROS a 2", "PROPIEDADES", "1 0.0001", "2", "PROPERTIES",
                                        "3 a a*2 0 1 2 3 4 5 6 7 8 9", "4 x1+1"}),
                          false));
    // Property 2 has no values and is still a property; the list continues over the second section
    // keyword.
    ASSERT_EQ(model.properties_.size(), 4);
    EXPECT_EQ(model.properties_[1]->values_.size(), 0);
    const kelo::Vector<double>& many = model.properties_[2]->values_;
    ASSERT_EQ(many.size(), 12);
    // With a = 2 the twelve values are 2, 4, 0, 1 and so on up to 9, so index 1 checks a*2 and
    // index 11 the last one.
    EXPECT_EQ(many[1], 4.0);
    EXPECT_EQ(many[11], 9.0);
    // Using a parameter does not by itself make a property variable: a is a constant, so its
    // values are final once read.
    EXPECT_FALSE(model.properties_[2]->expression_);
    // A value that depends on x1 makes the property variable.
    EXPECT_TRUE(model.properties_[3]->expression_);
    // The property refers to the model's own expression object by address and holds no copy, so
    // that object has to stay in place for as long as the property is evaluated.
    EXPECT_EQ(model.properties_[3]->evaluator_, &model.expression_);
    // The remembered values still point into the property's storage after it grew beyond ten values.
    for (double* target : model.expression_.rememberedTargets_) {
        bool inside = false;
        for (int p = 0; p < model.properties_.size(); ++p) {
            const kelo::Vector<double>& v = model.properties_[p]->values_;
            // The size test comes first because property 2 is empty and has no element whose
            // address could be taken.
            if (v.size() > 0 && target >= &v[0] && target < &v[0] + v.size()) inside = true;
        }
        EXPECT_TRUE(inside);
    }
    // Being inside some property is not enough, since an address could point at the wrong value.
    // Entry 1 must be exactly the a*2 of property 3.
    EXPECT_EQ(model.expression_.rememberedTargets_[1], &model.properties_[2]->values_[1]);
}

// An unknown name such as abc gets the same message as a malformed number such as 2..1. Materials
// differ here, as they report a missing parameter separately.
TEST_F(FemQorSections, PropertiesRefused) {
    expectRefusals({
        {"PROPIEDADES\r\n1 -0.1", "Error en datos: Propiedad [1] con valor negativo [-0.1]"},
        {"PROPIEDADES\r\n1 0.1 TODOS", "Error en datos: Propiedad [1] con valor no válido [TODOS]"},
        {"PROPIEDADES\r\n1 0.1 abc", "Error en datos: Propiedad [1] con valor no válido [abc]"},
        {"PROPIEDADES\r\n1 0.1 2..1", "Error en datos: Propiedad [1] con valor no válido [2..1]"},
        {"PROPIEDADES\r\n1\r\n1", "Error en datos: Propiedad repetida [1]"},
        {"PROPIEDADES\r\n(2", "Error en datos: Propiedad no válida [(2]"},
    });
}

// ---- Elements ----

TEST_F(FemQorSections, ElementsSetTheGroundStructureMode) {
    const std::string head = lines({"MATERIALES", "1 YOUNG 1", "PROPIEDADES", "1 1"});
    // The kind is accepted in Spanish or English, in lower case and shortened to three letters,
    // and an identifier may be an expression: (0+1) selects material 1.
    for (const char* line : {"ARTICULADO 1 1", "LINK 1 1", "art 1 1", "ARTICULADO (0+1) 1"}) {
        FemQor model;
        ASSERT_FALSE(readText(model, head + "ELEMENTOS_NODOS\r\n" + line)) << line;
        EXPECT_EQ(model.nodeElementKind_, 2);
    }
    // An empty section changes nothing.
    FemQor empty;
    // The section counts as empty because another command follows it. With nothing at all after
    // the keyword the text is refused, as the first row of the next test shows.
    ASSERT_FALSE(readText(empty, head + "ELEMENTOS_NODOS\r\nPUNTOS\r\n1 0 0"));
    EXPECT_EQ(empty.nodeElementKind_, 0);
}

// Material 1 and property 1 are the only ones defined, so 2 and 3 are missing identifiers. The
// material is read and checked before the property. A third number is not part of the element: it
// is left for the model reader, which refuses it because an instruction must begin with a letter.
TEST_F(FemQorSections, ElementsRefused) {
    const std::string head = lines({"MATERIALES", "1 YOUNG 1", "PROPIEDADES", "1 1", "ELEMENTOS_NODOS"});
    expectRefusals({
        {head, "Error en datos: Elemento en nodos con tipo no válido []"},
        {head + "1 1", "Error en datos: Elemento en nodos con tipo no válido [1]"},
        {head + "RÍGIDO 1 1", "Error en datos: Elemento en nodos con tipo no válido [RÍGIDO]"},
        {head + "ARTICULADO", "Error en datos: Elemento en nodos sin material definido"},
        {head + "ARTICULADO TODOS 1", "Error en datos: Elemento en nodos con material no válido"},
        {head + "ARTICULADO 1+ 1", "Error en datos: Elemento en nodos con material no válido [1+]"},
        {head + "ARTICULADO 2 1", "Error en datos: Elemento en nodos con material inexistente [2]"},
        {head + "ARTICULADO 1", "Error en datos: Elemento en nodos sin propiedad definida"},
        {head + "ARTICULADO 1 LIBRE", "Error en datos: Elemento en nodos con propiedad no válida"},
        {head + "ARTICULADO 1 (", "Error en datos: Elemento en nodos con propiedad no válida [(]"},
        {head + "ARTICULADO 1 3", "Error en datos: Elemento en nodos con propiedad inexistente [3]"},
        {head + "ARTICULADO 1 1 1", "Error en datos: Instrucción incorrecta [1] (debe empezar por letra)"},
    });
    // The mode is set before the identifiers are checked.
    FemQor model;
    errorOf([&] { readText(model, head + "ARTICULADO 2 1"); });
    // Material 2 does not exist, yet the kind is already 2, so a failed read can leave the model
    // changed.
    EXPECT_EQ(model.nodeElementKind_, 2);
}

// ---- Supports and loads ----

TEST_F(FemQorSections, SupportsAndLoadsAccepted) {
    // A row gives the points, the state and one component per direction. The list "5:4" runs
    // backwards and holds no points, so it is accepted although the head text has neither point 4
    // nor point 5.
    FemQor model;
    ASSERT_FALSE(readText(model, headText() + lines({"DESPLAZAMIENTOS_GLOBALES_PUNTOS", "1 1 0 LIBRE",
                                                     "GLOBAL_DISPLACEMENTS_POINTS", "1 1 FREE 0.5", "2:3 2 0 0",
                                                     "CARGAS_GLOBALES_PUNTOS", "TODOS 1 10 0", "3 1 5 2",
                                                     "1,3 1 -1 -1", "5:4 1 1 1 $ an empty list"})));
    const kelo::Point* p1 = model.points_[0];
    // Components accumulate; LIBRE leaves a component as it is.
    EXPECT_TRUE(p1->restrained_[1][0]);
    EXPECT_TRUE(p1->restrained_[1][1]);
    EXPECT_EQ(p1->imposed_[1][0], 0.0);
    EXPECT_EQ(p1->imposed_[1][1], 0.5);
    EXPECT_EQ(model.points_[2]->restrained_[2].size(), 2);
    EXPECT_TRUE(model.points_[1]->restrained_[2][1]);
    EXPECT_EQ(model.points_[1]->angles_[2].size(), 1);
    EXPECT_EQ(model.points_[0]->angles_[1][0], 0.0);
    // States are numbered from 0 and the highest one used is 2, which makes three. State 0 takes
    // part in the count but is not marked as defined, because no row names it.
    EXPECT_EQ(model.numStates_, 3);
    ASSERT_EQ(model.statesDefined_.size(), 3);
    EXPECT_FALSE(model.statesDefined_[0]);
    EXPECT_TRUE(model.statesDefined_[1] && model.statesDefined_[2]);
    // Loads: TODOS, then (5, 2) more on point 3, then (-1, -1) on points 1 and 3.
    EXPECT_EQ(model.points_[0]->globalLoads_[1][0], 9.0);
    EXPECT_EQ(model.points_[1]->globalLoads_[1][0], 10.0);
    EXPECT_EQ(model.points_[2]->globalLoads_[1][0], 14.0);
    EXPECT_EQ(model.points_[2]->globalLoads_[1][1], 1.0);
}

// The point is checked before the state, so "4 -1" reports the missing point and "3 -1" the
// negative state. LIBRE is a component for supports but not for loads. The last two rows leave out
// the head text: a point that merely exists is not yet part of the model and can take neither a
// support nor a load.
TEST_F(FemQorSections, SupportsAndLoadsRefused) {
    const std::string head = headText();
    expectRefusals({
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n3 1 0", "Error en datos: Desplazamiento global en punto [3] con número de componentes incorrecto"},
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n3 1 0 0 0", "Error en datos: Desplazamiento global en punto [3] con número de componentes incorrecto"},
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n3 1 0 TODOS", "Error en datos: Desplazamiento global no válido [TODOS] en punto [3]"},
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n3 1 0 q", "Error en datos: Desplazamiento global con parámetro inexistente [q] en punto [3]"},
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n3", "Error en datos: Desplazamiento global en punto [3] sin estado definido"},
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n3 1", "Error en datos: Desplazamiento global en punto [3] sin valores definidos"},
        {head + "DESPLAZAMIENTOS_GLOBALES_PUNTOS\r\nLIBRE 1 0 0", "Error en datos: Desplazamiento global en punto no válido [LIBRE]"},
        {head + "CARGAS_GLOBALES_PUNTOS\r\n1,9 1 0 0", "Error en datos: Carga global en punto inexistente [9]"},
        {head + "CARGAS_GLOBALES_PUNTOS\r\n4 -1 0 0", "Error en datos: Carga global en punto inexistente [4]"},
        {head + "CARGAS_GLOBALES_PUNTOS\r\n3 -1 0 0", "Error en datos: Carga global en punto [3] con estado negativo [-1]"},
        {head + "CARGAS_GLOBALES_PUNTOS\r\n3 a 0 0", "Error en datos: Carga global en punto [3] con estado con parámetro inexistente [a]"},
        {head + "CARGAS_GLOBALES_PUNTOS\r\n3 1 LIBRE 0", "Error en datos: Carga global no válida [LIBRE] en punto [3]"},
        {head + "CARGAS_GLOBALES_PUNTOS\r\n3 1 1", "Error en datos: Carga global en punto [3] con número de componentes incorrecto"},
        {"PUNTOS\r\n1 0 0\r\nCARGAS_GLOBALES_PUNTOS\r\n1 1 0 1", "Error en datos: Carga global en punto [1] que no forma parte del modelo"},
        {"PUNTOS\r\n1 0 0\r\nDESPLAZAMIENTOS_GLOBALES_PUNTOS\r\n1 1 0 0", "Error en datos: Desplazamiento global en punto [1] que no forma parte del modelo"},
    });
}

TEST_F(FemQorSections, RefusedSupportOrLoadRowIsEmptied) {
    FemQor model;
    errorOf([&] {
        // The first row is accepted and the second, for the same point and state, has one
        // component too many. Both sizes drop to zero, so the refusal also discards what the
        // earlier row had stored.
        readText(model, headText() + lines({"DESPLAZAMIENTOS_GLOBALES_PUNTOS", "3 1 0 0", "3 1 0 0 1"}));
    });
    EXPECT_EQ(model.points_[2]->imposed_[1].size(), 0);
    EXPECT_EQ(model.points_[2]->restrained_[1].size(), 0);
    FemQor loads;
    // Same rule for loads, with the fault in the last component: the accepted (1, 1) is lost
    // together with the refused row.
    errorOf([&] { readText(loads, headText() + lines({"CARGAS_GLOBALES_PUNTOS", "3 1 1 1", "3 1 1 b"})); });
    EXPECT_EQ(loads.points_[2]->globalLoads_[1].size(), 0);
}

}  // namespace
