// The optimization settings of the data text: method, iteration limits, candidate distance, crossings,
// degree of indeterminacy, symmetry and coordinate limits.
#include "femqor_test_support.h"
#include "truss/PointQor.h"

using namespace femqor_test;
using kelo::FemQor;

namespace {

// Sets the vocabulary before each test and offers one helper for texts that must be accepted.
// Tests of refusals go straight to readError or errorOf, because the helper treats an exception as
// a failure.
class FemQorSettings : public testing::Test {
protected:
    void SetUp() override { useTrussVocabulary(); }

    // Reads the points of the head text and then `settings`; fails the test on an error.
    void read(FemQor& model, const std::string& settings) {
        // The fatal checks return from the enclosing function, which is why the helper is void.
        // They end only the helper: the calling test is marked as failed but goes on with its own
        // checks.
        ASSERT_NO_THROW(ASSERT_FALSE(readText(model, headText() + settings))) << settings;
    }
};

// Counts are rounded, so 2.5 iterations become 3. Unlimited crossings or redundancy are stored as
// -1, and for crossings -1 may also be written directly. A single distance leaves distance2_ at 0.
TEST_F(FemQorSettings, Accepted) {
    // Symmetry is kept as bits: X0 is 0x01 and X1 is 0x02 in symmetryX_, Y0 is 0x04 and Y1 is 0x08
    // in symmetryY_. A minus sign moves the bit four places up, so -Y0 is 0x40. A bare Y means the
    // same as X0 and a bare X the same as Y0. Thus "X1 Y1 -X -Y" gives 0x02 + 0x10 = 0x12 and 0x08
    // + 0x40 = 0x48. Bits add up over lines and over repeated sections.
    const struct {
        const char* text;
        // A predicate per row lets one table check settings that live in different fields.
        std::function<bool(const FemQor&)> holds;
    } cases[] = {
        {"MÉTODO_OPTIMIZACIÓN COMPLIANCE", [](const FemQor& m) { return m.method_ == 1; }},
        {"method_optimization compliance", [](const FemQor& m) { return m.method_ == 1; }},
        {"ITERACIONES_OPTIMIZACIÓN 2.5", [](const FemQor& m) { return m.iterationLimit_ == 3; }},
        {"ITERATIONS_OPTIMIZATION 999", [](const FemQor& m) { return m.iterationLimit_ == 999; }},
        {"DISTANCIA_OPTIMIZACIÓN 0.25",
         [](const FemQor& m) { return m.distance_ == 0.25 && m.distance2_ == 0.0; }},
        {"DISTANCE_OPTIMIZATION 0 0.5", [](const FemQor& m) { return m.distance_ == 0.0 && m.distance2_ == 0.5; }},
        {"CRUCES_OPTIMIZACIÓN ILIMITADOS", [](const FemQor& m) { return m.crossings_ == -1; }},
        {"CRUCES_OPTIMIZACIÓN UNLIMITED", [](const FemQor& m) { return m.crossings_ == -1; }},
        {"CROSSES_OPTIMIZATION -1", [](const FemQor& m) { return m.crossings_ == -1; }},
        {"CRUCES_OPTIMIZACIÓN 0", [](const FemQor& m) { return m.crossings_ == 0; }},
        {"HIPERESTATICIDAD_OPTIMIZACIÓN ILIMITADA", [](const FemQor& m) { return m.redundancy_ == -1; }},
        {"HYPERSTATICITY_OPTIMIZATION UNLIMITED", [](const FemQor& m) { return m.redundancy_ == -1; }},
        {"HIPERESTATICIDAD_OPTIMIZACIÓN 4", [](const FemQor& m) { return m.redundancy_ == 4; }},
        {"ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN 0", [](const FemQor& m) { return m.geometryIterations_ == 0; }},
        {"ITERATIONS_GEOMETRY_OPTIMIZATION 12", [](const FemQor& m) { return m.geometryIterations_ == 12; }},
        {"SIMETRÍA_OPTIMIZACIÓN X0 -Y0",
         [](const FemQor& m) { return m.symmetryX_ == 0x01 && m.symmetryY_ == 0x40; }},
        {"SYMMETRY_OPTIMIZATION Y", [](const FemQor& m) { return m.symmetryX_ == 0x01 && m.symmetryY_ == 0; }},
        {"SIMETRÍA_OPTIMIZACIÓN X", [](const FemQor& m) { return m.symmetryX_ == 0 && m.symmetryY_ == 0x04; }},
        {"SIMETRÍA_OPTIMIZACIÓN X1 Y1 -X -Y",
         [](const FemQor& m) { return m.symmetryX_ == 0x12 && m.symmetryY_ == 0x48; }},
        {"SIMETRÍA_OPTIMIZACIÓN X0 -X1\r\n-Y1 Y0",
         [](const FemQor& m) { return m.symmetryX_ == 0x21 && m.symmetryY_ == 0x84; }},
        {"SIMETRÍA_OPTIMIZACIÓN X0\r\nSIMETRÍA_OPTIMIZACIÓN Y0",
         [](const FemQor& m) { return m.symmetryX_ == 0x01 && m.symmetryY_ == 0x04; }},
    };
    for (const auto& c : cases) {
        // A new model per row keeps a setting from an earlier row from satisfying a later check.
        FemQor model;
        read(model, c.text);
        EXPECT_TRUE(c.holds(model)) << c.text;
    }
}

// The value must stand on the keyword's own line, and the message repeats the keyword as it was
// typed, lower case included. A distance must be at least 0 and below 1. The word for unlimited
// has to agree with its setting: ILIMITADOS for crossings, ILIMITADA for redundancy. Symmetry and
// its opposite clash when they concern the same axis, so X0 with -X0 is refused while X0 with -X1
// is accepted above. Once symmetry has begun it reads on into the next line, where a 3 is refused.
TEST_F(FemQorSettings, Refused) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"MÉTODO_OPTIMIZACIÓN", "Error en datos: Método en optimización no válido []"},
        {"MÉTODO_OPTIMIZACIÓN PEDERSEN", "Error en datos: Método en optimización no válido [PEDERSEN]"},
        {"MÉTODO_OPTIMIZACIÓN COMPLIANCE 2", "Error en datos: Método en optimización con parámetro excesivo [2]"},
        {"ITERACIONES_OPTIMIZACIÓN\r\n5", "Error en datos: Iteraciones en optimización se debe escribir en la misma línea que ITERACIONES_OPTIMIZACIÓN"},
        {"iterations_optimization\r\n5", "Error en datos: Iteraciones en optimización se debe escribir en la misma línea que iterations_optimization"},
        {"ITERACIONES_OPTIMIZACIÓN 0", "Error en datos: Iteraciones en optimización con número no positivo [0]"},
        {"ITERACIONES_OPTIMIZACIÓN abc", "Error en datos: Iteraciones en optimización con parámetro inexistente [abc]"},
        {"ITERACIONES_OPTIMIZACIÓN TODOS", "Error en datos: Iteraciones en optimización no válidas [TODOS]"},
        {"ITERACIONES_OPTIMIZACIÓN 5 6", "Error en datos: Iteraciones en optimización con parámetro excesivo [6]"},
        {"DISTANCIA_OPTIMIZACIÓN 1", "Error en datos: Distancia en topología en optimización [1] >= 1"},
        {"DISTANCIA_OPTIMIZACIÓN -0.1", "Error en datos: Distancia en topología en optimización negativa [-0.1]"},
        {"DISTANCIA_OPTIMIZACIÓN 0.5 -1", "Error en datos: Distancia en topología en optimización negativa [-1]"},
        {"DISTANCIA_OPTIMIZACIÓN 0.5 0.2 0.1", "Error en datos: Distancia en topología en optimización con parámetro excesivo [0.1]"},
        {"DISTANCIA_OPTIMIZACIÓN TODOS", "Error en datos: Distancia en topología en optimización no válida [TODOS]"},
        {"DISTANCIA_OPTIMIZACIÓN $", "Error en datos: Distancia en topología en optimización se debe escribir en la misma línea que DISTANCIA_OPTIMIZACIÓN"},
        {"CRUCES_OPTIMIZACIÓN -2", "Error en datos: Cruces en optimización con número no positivo [-2]"},
        {"CRUCES_OPTIMIZACIÓN ILIMITADA", "Error en datos: Cruces en optimización no válidos [ILIMITADA]"},
        {"CRUCES_OPTIMIZACIÓN 1 2", "Error en datos: Cruces en optimización con parámetro excesivo [2]"},
        {"CRUCES_OPTIMIZACIÓN", "Error en datos: Cruces en optimización se debe escribir en la misma línea que CRUCES_OPTIMIZACIÓN"},
        {"HIPERESTATICIDAD_OPTIMIZACIÓN -3", "Error en datos: Hiperestaticidad en optimización con grado no positivo [-3]"},
        {"HIPERESTATICIDAD_OPTIMIZACIÓN ILIMITADOS", "Error en datos: Hiperestaticidad en optimización no válida [ILIMITADOS]"},
        {"HIPERESTATICIDAD_OPTIMIZACIÓN 1+", "Error en datos: Hiperestaticidad en optimización no válida [1+]"},
        {"ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN -1", "Error en datos: Iteraciones en geometría en optimización con número negativo [-1]"},
        {"ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN", "Error en datos: Iteraciones en geometría en optimización se debe escribir en la misma línea que ITERACIONES_GEOMETRÍA_OPTIMIZACIÓN"},
        {"SIMETRÍA_OPTIMIZACIÓN X0 -X0", "Error en datos: Simetría y antisimetría respecto del mismo eje"},
        {"SIMETRÍA_OPTIMIZACIÓN Y1 -Y1", "Error en datos: Simetría y antisimetría respecto del mismo eje"},
        {"SIMETRÍA_OPTIMIZACIÓN Y -Y", "Error en datos: Simetría y antisimetría respecto del mismo eje"},
        {"SIMETRÍA_OPTIMIZACIÓN Z", "Error en datos: Simetría en optimización no válida [Z]"},
        {"SIMETRÍA_OPTIMIZACIÓN X0\r\n3", "Error en datos: Simetría en optimización no válida [3]"},
        {"SIMETRÍA_OPTIMIZACIÓN", "Error en datos: Simetría en optimización se debe escribir en la misma línea que SIMETRÍA_OPTIMIZACIÓN"},
    };
    for (const auto& c : cases) EXPECT_EQ(readError(headText() + c.text), c.message) << c.text;
}

TEST_F(FemQorSettings, IterationLimitBeyondTheHistoryIsClamped) {
    // The history holds 1000 states, state 0 among them: a larger limit reads as 999, the most a run reaches.
    const struct {
        // Kept as text because it is appended to the keyword and has to pass through the number
        // reader, up to the largest 32-bit integer.
        const char* value;
        int limit;
    } cases[] = {{"1", 1}, {"998", 998}, {"999", 999}, {"1000", 999}, {"5000", 999}, {"2147483647", 999}};
    for (const auto& c : cases) {
        FemQor model;
        // The oversized values must read without error, unlike 0, which is refused: the upper
        // bound adjusts the value and the lower one rejects it.
        ASSERT_FALSE(readText(model, headText() + "ITERACIONES_OPTIMIZACIÓN " + c.value)) << c.value;
        EXPECT_EQ(model.iterationLimit_, c.limit) << c.value;
    }
}

TEST_F(FemQorSettings, ValuesStayWhenALaterTestFails) {
    FemQor model;
    // The first distance is valid and the second is not, so the error comes after both have been
    // written.
    errorOf([&] { readText(model, headText() + "DISTANCIA_OPTIMIZACIÓN 0.5 -1"); });
    EXPECT_EQ(model.distance_, 0.5);
    // Even the refused -1 is stored, because the test follows the assignment. After a failed read
    // the settings can hold values outside their allowed range.
    EXPECT_EQ(model.distance2_, -1.0);
}

TEST_F(FemQorSettings, PointLimits) {
    FemQor model;
    // Identifiers may be a single point or a range, the words may be in either language and case,
    // and one line may set both directions, as the last one does for point 2.
    read(model, lines({"RESTRICCIONES_OPTIMIZACIÓN", "3 BORDE X 0 10", "1:2 BORDE Y 0 5", "2 border x -1 1 y 0.5 6"}));
    // The argument is a position in the list and not an identifier: position 2 is point 3.
    auto limits = [&model](int i) { return dynamic_cast<kelo::PointQor*>(model.points_[i]); };
    EXPECT_TRUE(model.constraintsGiven_);
    // Movability is kept per direction. Point 3 has limits in x only, so it may move in x and
    // stays fixed in y.
    EXPECT_TRUE(limits(2)->movable_[0]);
    EXPECT_FALSE(limits(2)->movable_[1]);
    EXPECT_EQ(limits(2)->lowerLimits_[0], 0.0);
    EXPECT_EQ(limits(2)->upperLimits_[0], 10.0);
    // Unset directions hold an empty interval.
    EXPECT_EQ(limits(2)->lowerLimits_[1], 2147483647.0);
    EXPECT_EQ(limits(2)->upperLimits_[1], -2147483647.0);
    // Point 1 is touched only by the range "1:2", which gives limits in y and leaves x fixed.
    EXPECT_FALSE(limits(0)->movable_[0]);
    EXPECT_TRUE(limits(0)->movable_[1]);
    EXPECT_EQ(limits(0)->upperLimits_[1], 5.0);
    // A later line overwrites the earlier limits of a point.
    EXPECT_TRUE(limits(1)->movable_[0]);
    EXPECT_EQ(limits(1)->lowerLimits_[0], -1.0);
    // Point 2 first received 0 to 5 in y from the range; its own line replaces that with 0.5 to 6
    // and adds x.
    EXPECT_EQ(limits(1)->lowerLimits_[1], 0.5);
    EXPECT_EQ(limits(1)->upperLimits_[1], 6.0);
    // No border line: the new-joint limits stay unsized until completion, which gives none.
    EXPECT_EQ(model.borderGiven_.size(), 0);
}

TEST_F(FemQorSettings, NewJointLimits) {
    FemQor model;
    // The target may follow the keyword on the same line, and the next command ends the section,
    // which the iteration limit checked below confirms.
    read(model, lines({"RESTRICCIONES_OPTIMIZACIÓN NUEVOS BORDE X 0 20", "ITERACIONES_OPTIMIZACIÓN 3"}));
    ASSERT_EQ(model.borderGiven_.size(), 2);
    EXPECT_TRUE(model.borderGiven_[0]);
    EXPECT_FALSE(model.borderGiven_[1]);
    EXPECT_EQ(model.borderLower_[0], 0.0);
    // A direction without limits is wide open here, from -2147483647 to 2147483647. This is the
    // reverse of the points' own limits, where an unset direction holds an empty interval, so the
    // two defaults must not be exchanged.
    EXPECT_EQ(model.borderLower_[1], -2147483647.0);
    EXPECT_EQ(model.borderUpper_[0], 20.0);
    EXPECT_EQ(model.borderUpper_[1], 2147483647.0);
    EXPECT_EQ(model.iterationLimit_, 3);
    // New joints accept a zero-width interval.
    FemQor flat;
    // For an existing point the same "X 10 10" is refused as incompatible limits.
    read(flat, lines({"CONSTRAINTS_OPTIMIZATION", "NEWS BORDER X 10 10"}));
    EXPECT_EQ(flat.borderLower_[0], 10.0);
    // A word other than BORDE after a target gives that target nothing.
    FemQor none;
    // The line with OTRO is passed over without an error, and the following PUNTOS is still
    // recognised as a command.
    read(none, lines({"RESTRICCIONES_OPTIMIZACIÓN", "3 OTRO", "PUNTOS", "7 5 5"}));
    EXPECT_FALSE(dynamic_cast<kelo::PointQor*>(none.points_[2])->movable_[0]);
    // The keyword alone sizes every point's limits and sets none.
    FemQor bare;
    read(bare, lines({"RESTRICCIONES_OPTIMIZACIÓN", "ITERACIONES_OPTIMIZACIÓN 2"}));
    EXPECT_TRUE(bare.constraintsGiven_);
    // Two entries for a plane model, one per direction, so code that indexes them by direction
    // finds them even when no limit was given.
    EXPECT_EQ(dynamic_cast<kelo::PointQor*>(bare.points_[0])->movable_.size(), 2);
}

TEST_F(FemQorSettings, LimitsRefused) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"3 BORDE X 10 10", "Error en datos: Restricciones de optimización [X] con límites incompatibles"},
        {"3 BORDE Y 2 1", "Error en datos: Restricciones de optimización [Y] con límites incompatibles"},
        {"NUEVOS BORDE X 2 1", "Error en datos: Restricciones de optimización [X] con límites incompatibles"},
        {"9 BORDE X 0 1", "Error en datos: Restricciones de optimización en punto inexistente [9]"},
        {"TODOS BORDE X 0 1", "Error en datos: Restricciones en optimización con punto no válido [TODOS]"},
        {"3 BORDE W 0 1", "Error en datos: Restricciones de optimización con dirección no válida [W]"},
        // A plane model has no third direction.
        {"3 BORDE Z 0 1", "Error en datos: Restricciones de optimización con dirección no válida [Z]"},
        {"NUEVOS BORDE Z 0 1", "Error en datos: Restricciones de optimización con dirección no válida [Z]"},
        {"3 BORDE X 0 q", "Error en datos: Restricciones de optimización [X] con límite con parámetro inexistente [q]"},
        {"3 BORDE X", "Error en datos: Restricciones de optimización [X] con límite no válido []"},
        {"1:2: BORDE X 0 1", "Error en datos: Restricciones en optimización en punto no válido [BORDE]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readError(headText() + "RESTRICCIONES_OPTIMIZACIÓN\r\n" + c.text), c.message) << c.text;
}

// The truss's own list readers read the rest of a line again for every listed point after the first: that work
// counts against the reading budget, so a short line cannot ask for unbounded work on the same few points; a
// long list of cheap lines, a short list of costly ones, and a long list of costly ones that gives every point
// something it had not still read.
TEST_F(FemQorSettings, ALineReadAgainForEveryListedPointIsBounded) {
    // The nested text becomes forty sine calls around 1, written without blanks so that it reads
    // as a single value.
    std::string nest = "1";
    for (int k = 0; k < 40; ++k) nest = "sin(" + nest + ")";
    // Multiplying by 0 makes the result 0 whatever the sines give, so the limits stay valid at 0
    // to 2 and the loads are (0, -1). The rows can therefore fail only because of the work, not
    // because of the value.
    const std::string costly = "0*" + nest;
    // The figure in this message is the limit set on the model further down, so the two have to be
    // changed together.
    const std::string budget =
        "Error en datos: Lectura de datos con más de 1000000 operaciones sin generar datos del modelo";
    // 3 items and 3000 items, all of them points of the head text; 3003 items, each a point of its own.
    const std::string few = "1:3", many = "1:3:0.001";
    // The loop creates points 4 to 3003 at (i, 5), which with the three of the head text makes
    // 3003 distinct points. The range "1:3003" then names each of them once, in contrast to the
    // fine step, which keeps returning to the same three.
    const std::string points = "PUNTOS\r\nFOR i = 4, 3003\r\n i i 5\r\nEND\r\n", each = "1:3003";
    const struct {
        const char* name;
        std::string text;
        std::string expected;   // empty: the text reads
    } cases[] = {
        {"limits, few items", "RESTRICCIONES_OPTIMIZACIÓN\r\n" + few + " BORDE X " + costly + " 2\r\n", ""},
        {"limits, many items", "RESTRICCIONES_OPTIMIZACIÓN\r\n" + many + " BORDE X " + costly + " 2\r\n", budget},
        {"limits, many items, cheap", "RESTRICCIONES_OPTIMIZACIÓN\r\n" + many + " BORDE X 0 2\r\n", ""},
        {"loads, few items", "CARGAS_GLOBALES_PUNTOS\r\n" + few + " 1 " + costly + " -1\r\n", ""},
        {"loads, many items", "CARGAS_GLOBALES_PUNTOS\r\n" + many + " 1 " + costly + " -1\r\n", budget},
        {"loads, many items, cheap", "CARGAS_GLOBALES_PUNTOS\r\n" + many + " 1 0 -1\r\n", ""},
        {"limits, many points", points + "RESTRICCIONES_OPTIMIZACIÓN\r\n" + each + " BORDE X " + costly + " 2\r\n", ""},
        {"loads, many points", points + "CARGAS_GLOBALES_PUNTOS\r\n" + each + " 1 " + costly + " -1\r\n", ""},
    };
    for (const auto& c : cases) {
        // The rows are told apart by name in a failure report, because their texts are long and
        // two different checks can fail.
        SCOPED_TRACE(c.name);
        FemQor model;
        // The limit must be set before reading, as the work is counted while the text is read.
        model.readWorkLimit_ = 1000000;
        std::string message;
        try {
            readText(model, headText() + c.text, false);
        } catch (const kelo::Error& e) {
            // Reached only when the read throws; a row that reads without error skips it.
            EXPECT_EQ(e.kind_, 3);
            message = e.message_;
        }
        // The message stays empty when nothing is thrown, so this one comparison covers both
        // outcomes: an unexpected error and a missing one each fail it.
        EXPECT_EQ(message, c.expected);
    }
}

}  // namespace
