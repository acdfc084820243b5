// One bad line per message of the readers: the exact text of the data error it raises, and an English
// rendering of that text that leaves nothing untranslated.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kelo/model/Material.h"
#include "kelo/model/Point.h"
#include "reader_test_support.h"

using namespace readertest;

namespace {

const std::string points = "PUNTOS\n1 0 0\n2 6 0\n3 6 2\n";
const std::string geometry = points + "LÍNEAS\n1 POLINOMIAL 1:2\n2 ARCO 2 3 1\n3 RECTA 0 0 6 2\n";
// Material 2 has no Young's modulus; property 2 holds one value, 3 and 4 hold degrees of rigidity, 5 is a
// plain pair that no line shapes.
const std::string data = geometry +
                         "MATERIALES\n1 YOUNG 2.1e11 DENSIDAD 7850 DILATACIÓN 1.2e-5\n2 DENSIDAD 7850\n"
                         "PROPIEDADES\n1 0.01 8.33e-6\n2 0.01\n3 0.01 8.33e-6 0.5 1\n4 0.01 8.33e-6 0.5\n"
                         "5 0.02 1e-5\n";
const std::string elements = data + "ELEMENTOS_LÍNEAS\n1 RÍGIDO 1 1\n3 ARTICULADO 1 2\n";

// A model whose first point has three coordinates, as no text of these readers can make.
void spatial(kelo::Fem& fem) {
    auto* p = new kelo::Point;
    p->id_ = 1;
    p->coordinates_.resize(3, 0.0);
    fem.points_.push_back(p);
}

struct BadLine {
    std::string text;
    std::string message;
    std::function<void(kelo::Fem&)> prepare;
    // What the vocabulary's phrase tables leave untranslated of the message in English (nothing for most).
    std::string gap = std::string();
};

const std::vector<BadLine>& generalAndGeometry() {
    static const std::vector<BadLine> cases = {
        // General reader.
        {"TODOS", "Error en datos: Instrucción incorrecta [TODOS] (es una subinstrucción)", {}},
        {"&x", "Error en datos: Instrucción incorrecta [&&x] (debe empezar por letra)", {}},
        {"FOO", "Error en datos: Instrucción no válida [FOO]", {}},
        {"12 0 0", "Error en datos: Instrucción incorrecta [12] (debe empezar por letra)", {}},
        {"IF 1 == 1\nPUNTOS\n1 0 0\nFOR i = 1, 2\n", "Error en datos: 'IF' sin 'END'", {}},
        {"FOR i = 1, 2\nPUNTOS\ni 0 i\n", "Error en datos: 'FOR' sin 'END'", {}},
        {"FOR i = 1, 1000\n$ nothing\nEND\n",
         "Error en datos: Lectura de datos con más de 1000 operaciones sin generar datos del modelo",
         [](kelo::Fem& fem) { fem.readWorkLimit_ = 1000; }},
        {"PUNTOS\n1 0 0", "Error en datos: No se puede mezclar modelo de diseño con modelo de elementos finitos",
         [](kelo::Fem& fem) { fem.elementModel_ = true; }},
        {"TÍTULO\n", "Error en datos: El título se debe escribir en la misma línea que TÍTULO", {}},
        // Parameters.
        {"PARÁMETROS\na_b 1", "Error en datos: Parámetro incorrecto [a_b]", {}},
        {"PARÁMETROS\na\n", "Error en datos: Parámetro sin definir [a]", {}},
        {"PARÁMETROS\na 2:3", "Error en datos: Parámetro [a] definido incorrectamente [2]", {}},
        {"PARÁMETROS\na b", "Error en datos: Parámetro [a] definido con parámetro inexistente [b]", {}},
        {"PARÁMETROS\na 1 2", "Error en datos: Parámetro [a] definido con más de un número o expresión [1 y 2]", {}},
        {"PARÁMETROS\nx1 3", "Error en datos: Parámetro reservado [x1]", {}},
        {"PARÁMETROS\npi 3", "Error en datos: Parámetro repetido [pi]", {}},
        // Points and lines.
        {"PUNTOS\n(1 0 0", "Error en datos: Punto no válido [(1]", {}},
        {points + "1 2 2", "Error en datos: Punto repetido [1]", {}},
        {points + "4 0 1..2", "Error en datos: Punto [4] con coordenada no válida [1..2]", {}},
        {"PUNTOS\n1 0", "Error en datos: Número de dimensiones no válido [1]", {}},
        {"PUNTOS\n1 0 0 0", "Error en datos: Punto en problema tridimensional (no implementado)", {}},
        {points + "4 0 0 0", "Error en datos: Punto [4] con número de dimensiones diferente [3] a las del primero", {}},
        {geometry + "(4 RECTA 0 0 1 1", "Error en datos: Línea no válida [(4]", {}},
        {geometry + "1 RECTA 0 0 1 1", "Error en datos: Línea repetida [1]", {}},
        {geometry + "4\n", "Error en datos: Línea [4] sin tipo definido", {}},
        {"LÍNEAS\n4 RECTA 0 0 0 1 1 1", "Error en datos: Línea recta [4] en problema tridimensional (no implementado)",
         spatial},
        {geometry + "4 CURVA 1 2", "Error en datos: Línea [4] con tipo no válido [CURVA]", {}},
        {geometry + "4 RECTA 0 0 1 1..2", "Error en datos: Línea recta [4] con coordenada no válida [1..2]", {}},
        {geometry + "4 RECTA 0 0 1",
         "Error en datos: Línea recta [4] con número de coordenadas no válido [3] (deben ser cuatro)",
         {}},
        {geometry + "4 RECTA 1 1 1 1", "Error en datos: Línea recta [4] con puntos coincidentes", {}},
        {geometry + "4 POLINOMIAL 1 1..2", "Error en datos: Línea [4] con punto no válido [1..2]", {}},
        {geometry + "4 POLINOMIAL 1 9", "Error en datos: Línea [4] con punto inexistente [9]", {}},
        {geometry + "4 POLINOMIAL 1 2 1", "Error en datos: Línea [4] con punto repetido [1]", {}},
        {geometry + "4 POLINOMIAL 1",
         "Error en datos: Línea polinomial [4] con número de puntos incorrecto [1] (deben ser dos o tres)",
         {}},
        {geometry + "4 ARCO 1 2", "Error en datos: Arco [4] con número de puntos incorrecto [2] (deben ser tres)", {}},
        {geometry + "4 SPLINE 1 2",
         "Error en datos: Spline [4] con número de puntos incorrecto [2] (deben ser al menos tres)",
         {}},
        {"PUNTOS\n2 0 0 0\n3 1 0 0\n4 1 1 0\nLÍNEAS\n4 SPLINE 2:4",
         "Error en datos: Spline en problema tridimensional (no implementado)", spatial},
        {points + "4 1e-7 0\nLÍNEAS\n4 POLINOMIAL 1 2 4",
         "Error en datos: Línea [4] con puntos coincidentes [1 y 4]",
         {}},
        // The arc's own geometry: start (6, 0) and end (6, 2) about the centre (0, 0) are not on one circle.
        {geometry + "4 ARCO 1 2 3",
         "Error en datos: Arco [4] con puntos inicial y final con la misma abscisa y diferente radio",
         {}},
        // Couplings.
        {elements + "ACOPLAMIENTOS_PUNTOS\n1 1..2 GIRO_Z",
         "Error en datos: Acoplamiento en punto no válido [1..2]",
         {}},
        {elements + "ACOPLAMIENTOS_PUNTOS\n1 9 GIRO_Z", "Error en datos: Acoplamiento en punto inexistente [9]", {}},
        {geometry + "ACOPLAMIENTOS_PUNTOS\n1 2 GIRO_Z",
         "Error en datos: Acoplamiento en punto [1] sin haber definido ningún tipo de elemento previamente",
         {}},
        {elements + "PUNTOS\n4 9 9\nACOPLAMIENTOS_PUNTOS\n1 4 GIRO_Z",
         "Error en datos: Acoplamiento en punto [4] que no forma parte del modelo",
         {}},
        {elements + "ACOPLAMIENTOS_PUNTOS\n1 GIRO_Z",
         "Error en datos: Acoplamiento en puntos con menos de dos puntos",
         {}},
        {elements + "ACOPLAMIENTOS_PUNTOS\n1 2",
         "Error en datos: Acoplamiento en puntos sin grados de libertad definidos",
         {}},
        {elements + "ACOPLAMIENTOS_PUNTOS\n1 2 GIRO_X",
         "Error en datos: Acoplamiento en puntos con grado de libertad no válido [GIRO_X]",
         {}},
    };
    return cases;
}

const std::vector<BadLine>& statesMaterialsProperties() {
    static const std::vector<BadLine> cases = {
        // Combinations and envelopes.
        {"COMBINACIONES_ESTADOS_CARGAS\n1..2 1 1",
         "Error en datos: Combinación de estado de cargas no válido [1..2]",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\n2 1 1",
         "Error en datos: Combinación de estado de cargas [2] <= número de estados de cargas [3]",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n99 1 1",
         "Error en datos: Combinación de estado de cargas [99] con estado máximo alcanzado",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3\n",
         "Error en datos: Combinación de estado de cargas [3] sin estados definidos",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1..2 1",
         "Error en datos: Combinación de estado de cargas [3] con estado no válido [1..2]",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 0 1",
         "Error en datos: Combinación de estado de cargas [3] con estado no válido",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2",
         "Error en datos: Combinación de estado de cargas [3] sin coeficiente definido en algún estado",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1..2",
         "Error en datos: Combinación de estado de cargas [3] con coeficiente no válido [1..2] en algún estado",
         {}},
        {"ENVOLVENTES_ESTADOS_CARGAS\n",
         "Error en datos: Envolventes de estados de cargas en problema tridimensional (no implementado)", spatial},
        {"ENVOLVENTES_ESTADOS_CARGAS\n1..2 1 2",
         "Error en datos: Envolvente de estado de cargas no válido [1..2]",
         {},
         "válido"},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\nENVOLVENTES_ESTADOS_CARGAS\n2 1 3",
         "Error en datos: Envolvente de estado de cargas [2] <= número de estados de cargas [3]",
         {}},
        {"ENVOLVENTES_ESTADOS_CARGAS\n99 1 2",
         "Error en datos: Envolvente de estado de cargas [99] con estado máximo alcanzado",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\nENVOLVENTES_ESTADOS_CARGAS\n4 1 1..2",
         "Error en datos: Envolvente de estado de cargas [4] con estado no válido [1..2]",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\nENVOLVENTES_ESTADOS_CARGAS\n4 0 1",
         "Error en datos: Envolvente de estado de cargas [4] con estado no válido [0]",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\nENVOLVENTES_ESTADOS_CARGAS\n4 1 2,1",
         "Error en datos: Envolvente de estado de cargas [4] con estado repetido [1]",
         {}},
        {"COMBINACIONES_ESTADOS_CARGAS\n3 1 1 2 1\nENVOLVENTES_ESTADOS_CARGAS\n4 2",
         "Error en datos: Envolvente de estado de cargas [4] con menos de dos estados definidos",
         {}},
        // Materials.
        {"MATERIALES\n(1", "Error en datos: Material no válido [(1]", {}},
        {"MATERIALES\n1\n1 YOUNG 1", "Error en datos: Material repetido [1]", {}},
        {"MATERIALES\n2 YOUNG", "Error en datos: Material [2] sin módulo de elasticidad longitudinal definido", {}},
        {"MATERIALES\n2 YOUNG 1..2",
         "Error en datos: Material [2] con módulo de elasticidad longitudinal no válido [1..2]",
         {},
         "válido"},
        {"MATERIALES\n2 YOUNG 1 2",
         "Error en datos: Material [2] con módulo de elasticidad longitudinal con más de un valor",
         {}},
        {"MATERIALES\n2 YOUNG 0",
         "Error en datos: Material [2] con módulo de elasticidad longitudinal no positivo [0]",
         {}},
        {"MATERIALES\n2 DENSIDAD", "Error en datos: Material [2] sin densidad definida", {}},
        {"MATERIALES\n2 DENSIDAD 1..2", "Error en datos: Material [2] con densidad no válida [1..2]", {}},
        {"MATERIALES\n2 DENSIDAD -1", "Error en datos: Material [2] con densidad negativa [-1]", {}},
        {"MATERIALES\n2 DENSIDAD 1 2", "Error en datos: Material [2] con densidad con más de un valor", {}},
        {"MATERIALES\n2 DILATACIÓN", "Error en datos: Material [2] sin coeficiente de dilatación térmica definido", {}},
        {"MATERIALES\n2 DILATACIÓN 1..2",
         "Error en datos: Material [2] con coeficiente de dilatación térmica no válido [1..2]",
         {}},
        {"MATERIALES\n2 DILATACIÓN -1",
         "Error en datos: Material [2] con coeficiente de dilatación térmica negativo [-1]",
         {}},
        {"MATERIALES\n4 DILATACIÓN 1e-5 2e-5", "Error en datos: Material [4] con propiedad no válida [2e-5]", {}},
        // Properties.
        {"PROPIEDADES\n(1", "Error en datos: Propiedad no válida [(1]", {}},
        {"PROPIEDADES\n1 1\n1 2", "Error en datos: Propiedad repetida [1]", {}},
        {"PROPIEDADES\n2 0.01 YOUNG", "Error en datos: Propiedad [2] con valor no válido [YOUNG]", {}},
        {"PROPIEDADES\n2 0.01 2*", "Error en datos: Propiedad [2] con valor no válido [2*]", {}},
        {"PROPIEDADES\n3 0.01 0", "Error en datos: Propiedad [3] con valor no positivo [0]", {}},
    };
    return cases;
}

const std::vector<BadLine>& elementsAndMeshing() {
    const std::string masses = data + "ELEMENTOS_PUNTOS\n";
    const std::string bars = data + "ELEMENTOS_LÍNEAS\n";
    static const std::vector<BadLine> cases = {
        // Elements on points.
        {masses + "1..2 MASA NO 2", "Error en datos: Elemento en punto no válido [1..2]", {}},
        {masses + "1\n", "Error en datos: Elemento en punto [1] sin tipo definido", {}},
        {masses + "9 MASA NO 2", "Error en datos: Elemento en punto inexistente [9]", {}},
        {masses + "1 MUELLE NO 2", "Error en datos: Elemento en punto [1] con tipo no válido [MUELLE]", {}},
        {masses + "1 MASA (1 2", "Error en datos: Elemento en punto [1] con material no válido [(1]", {}},
        {masses + "1 MASA 9 2", "Error en datos: Elemento en punto [1] con material inexistente [9]", {}},
        {masses + "1 MASA ACERO 2", "Error en datos: Elemento en punto [1] con material no válido [ACERO]", {}},
        {masses + "1 MASA NO (2", "Error en datos: Elemento en punto [1] con propiedad no válida [(2]", {}},
        {masses + "1 MASA NO 9", "Error en datos: Elemento en punto [1] con propiedad inexistente [9]", {}},
        {masses + "1 MASA NO ACERO", "Error en datos: Elemento en punto [1] con propiedad no válida [ACERO]", {}},
        {masses + "1 MASA NO NO 2", "Error en datos: Elemento en punto [1] con propiedad inesperada [2]", {}},
        {masses + "1 MASA 1 2",
         "Error en datos: Elemento masa en punto [1] con material definido innecesariamente (escribir 'NO' en el "
         "material)",
         {}},
        {masses + "1 MASA", "Error en datos: Elemento masa en punto [1] sin propiedad definida", {}},
        {masses + "1 MASA NO 1", "Error en datos: Elemento masa en punto [1] con número de propiedades incorrecto", {}},
        // Elements on lines.
        {bars + "1..2 RÍGIDO 1 1", "Error en datos: Elemento en línea no válida [1..2]", {}},
        {bars + "1\n", "Error en datos: Elemento en línea [1] sin tipo definido", {}},
        {bars + "9 RÍGIDO 1 1", "Error en datos: Elemento en línea inexistente [9]", {}},
        {bars + "1 MASA 1 1", "Error en datos: Elemento en línea [1] con tipo no válido [MASA]", {}},
        {bars + "1 RÍGIDO (1 1", "Error en datos: Elemento en línea [1] con material no válido [(1]", {}},
        {bars + "1 RÍGIDO 9 1", "Error en datos: Elemento en línea [1] con material inexistente [9]", {}},
        {bars + "1 RÍGIDO HIERRO 1", "Error en datos: Elemento en línea [1] con material no válido [HIERRO]", {}},
        {bars + "1 RÍGIDO 1 (1", "Error en datos: Elemento en línea [1] con propiedad no válida [(1]", {}},
        {bars + "1 RÍGIDO 1 9", "Error en datos: Elemento en línea [1] con propiedad inexistente [9]", {}},
        {bars + "1 RÍGIDO 1 IPE999", "Error en datos: Elemento en línea [1] con propiedad no válida [IPE999]", {}},
        {bars + "1 RÍGIDO 1 1 IPE200", "Error en datos: Elemento en línea [1] con propiedad inesperada [IPE200]", {}},
        {bars + "1 RÍGIDO ACERO IPE200 3", "Error en datos: Elemento en línea [1] con propiedad inesperada [3]", {}},
        {bars + "1 RÍGIDO 1 NO 1", "Error en datos: Elemento en línea [1] con propiedad inesperada [1]", {}},
        {bars + "1 RÍGIDO ALUMINIO IPE200",
         "Error en datos: Elemento en línea [1] con propiedad predefinida [IPE200] que no es de acero",
         {}},
        {bars + "1 MUELLE ACERO 2",
         "Error en datos: Elemento muelle en línea [1] con material definido innecesariamente (escribir 'NO' en el "
         "material)",
         {}},
        {data + "PUNTOS\n4 1e-7 0\nLÍNEAS\n4 POLINOMIAL 1 4\nELEMENTOS_LÍNEAS\n4 RÍGIDO 1 1",
         "Error en datos: Elemento en línea [4] con puntos coincidentes [1 y 4]",
         {}},
        {"ELEMENTOS_LÍNEAS\n", "Error en datos: Elementos en líneas en problema tridimensional (no implementado)",
         spatial},
        {bars + "1 RÍGIDO_MEDIO ACERO IPE200",
         "Error en datos: Elemento rígido-medio en línea [1] con módulo de balasto no definido",
         {}},
        {bars + "1 RÍGIDO_MEDIO ACERO IPE200 ACERO",
         "Error en datos: Elemento rígido-medio en línea [1] con módulo de balasto no válido [ACERO]",
         {}},
        {bars + "1 RÍGIDO_MEDIO ACERO IPE200 (1",
         "Error en datos: Elemento rígido-medio en línea [1] con módulo de balasto con valor no válido [(1]",
         {}},
        {bars + "1 RÍGIDO_MEDIO ACERO IPE200 1000 5",
         "Error en datos: Elemento rígido-medio en línea [1] con con propiedad inesperada [1000]",
         {}},
        // Acceptance of a line entry, by kind.
        {data + "LÍNEAS\n4 POLINOMIAL 1:3\nELEMENTOS_LÍNEAS\n4 ARTICULADO 1 2",
         "Error en datos: Elemento articulado en línea [4] con más de dos puntos",
         {}},
        {bars + "3 ARTICULADO NO 2", "Error en datos: Elemento articulado en línea [3] sin material definido", {}},
        {bars + "3 ARTICULADO 2 2",
         "Error en datos: Elemento articulado en línea [3] con material [2] sin módulo de elasticidad longitudinal "
         "definido",
         {}},
        {"ELEMENTOS_LÍNEAS\n3 ARTICULADO 1 2",
         "Error en datos: Elemento articulado en línea [3] con material [1] con conductividad definida "
         "innecesariamente",
         [](kelo::Fem& fem) {
             fem.read(data.c_str(), false, false, 0);
             fem.materials_[0]->conductivity_ = 50.0;
         }},
        {bars + "3 ARTICULADO CONCRETE25 2",
         "Error en datos: Elemento articulado en línea [3] con material de hormigón",
         {}},
        {bars + "3 ARTICULADO 1", "Error en datos: Elemento articulado en línea [3] sin propiedad definida", {}},
        {bars + "3 ARTICULADO 1 2 2 2",
         "Error en datos: Elemento articulado en línea [3] con número de conjuntos de propiedades incorrecto [3]",
         {}},
        {bars + "3 ARTICULADO 1 5",
         "Error en datos: Elemento articulado en línea [3] con conjunto de propiedades [5] con número de propiedades "
         "incorrecto",
         {}},
        {bars + "1 RÍGIDO NO 1", "Error en datos: Elemento rígido en línea [1] sin material definido", {}},
        {bars + "1 RÍGIDO_ARTICULADO 1 1 1 1",
         "Error en datos: Elemento rígido en línea [1] con número de conjuntos de propiedades incorrecto [3]",
         {}},
        {bars + "1 ARTICULADO_RÍGIDO 1 2",
         "Error en datos: Elemento rígido en línea [1] con conjunto de propiedades [2] con número de propiedades "
         "incorrecto",
         {}},
        {bars + "1 SEMIRRÍGIDO NO 3", "Error en datos: Elemento semirrígido en línea [1] sin material definido", {}},
        {bars + "1 SEMIRRÍGIDO 1 3 5 5",
         "Error en datos: Elemento semirrígido en línea [1] con número de conjuntos de propiedades incorrect [3]o",
         {},
         "incorrect"},
        {bars + "1 SEMIRRÍGIDO 1 3 5",
         "Error en datos: Elemento semirrígido en línea [1] con conjunto de propiedades [5] con número de propiedades "
         "incorrecto",
         {}},
        {bars + "2 RÍGIDO_MEDIO 1 1", "Error en datos: Elemento rígido-medio en línea [2] curva", {}},
        {bars + "1 RÍGIDO_MEDIO 1 4 4",
         "Error en datos: Elemento rígido-medio en línea [1] con número de conjuntos de propiedades incorrecto [2]",
         {}},
        {bars + "1 RÍGIDO_MEDIO 1 1",
         "Error en datos: Elemento rígido-medio en línea [1] con conjunto de propiedades [1] con número de propiedades "
         "incorrecto",
         {}},
        {data + "LÍNEAS\n4 POLINOMIAL 1:3\nELEMENTOS_LÍNEAS\n4 MUELLE NO 2",
         "Error en datos: Elemento muelle en línea [4] con más de dos puntos",
         {}},
        {bars + "1 MUELLE 1 2",
         "Error en datos: Elemento muelle en línea [1] con material definido innecesariamente (escribir 'NO' en el "
         "material)",
         {}},
        {bars + "1 MUELLE NO", "Error en datos: Elemento muelle en línea [1] sin propiedad definida", {}},
        {bars + "1 MUELLE NO 2 2",
         "Error en datos: Elemento muelle en línea [1] con número de propiedades incorrecto",
         {}},
        {bars + "1 MUELLE NO 1",
         "Error en datos: Elemento muelle en línea [1] con conjunto de propiedades [1] con número de propiedades "
         "incorrecto",
         {}},
        // Semi-rigid joints.
        {bars + "1 SEMIRRÍGIDO ACERO IPE200 ACERO",
         "Error en datos: Elemento semirrígido en línea [1] con grado de rigidez no válido [ACERO]",
         {}},
        {bars + "1 SEMIRRÍGIDO ACERO IPE200 0.5 (1",
         "Error en datos: Elemento semirrígido en línea [1] con grado de rigidez con valor no válido [(1]",
         {}},
        {bars + "1 SEMIRRÍGIDO ACERO IPE200 0.5 -0.2",
         "Error en datos: Elemento semirrígido en línea [1] con grado de rigidez negativo [-0.2]",
         {}},
        {bars + "1 SEMIRRÍGIDO ACERO IPE200 0 1.5",
         "Error en datos: Elemento semirrígido en línea [1] con grado de rigidez mayor que 1 [1.5]",
         {}},
        {bars + "1 ARTICULADO_SEMIRRÍGIDO 1 3",
         "Error en datos: Elemento semirrígido en línea [1] con número de grados de rigidez excesivo",
         {}},
        {bars + "1 SEMIRRÍGIDO 1 4",
         "Error en datos: Elemento semirrígido en línea [1] con número de grados de rigidez insuficiente",
         {}},
        // Line meshing.
        {geometry + "MALLADO_LÍNEAS\n1..2 4", "Error en datos: Mallado en línea no válida [1..2]", {}},
        {geometry + "MALLADO_LÍNEAS\n1\n",
         "Error en datos: Mallado en línea [1] sin número de divisiones definido",
         {}},
        {geometry + "MALLADO_LÍNEAS\n9 4", "Error en datos: Mallado en línea inexistente [9]", {}},
        {geometry + "MALLADO_LÍNEAS\n1 1..2",
         "Error en datos: Mallado en línea [1] con número de divisiones no válido [1..2]",
         {}},
        {geometry + "MALLADO_LÍNEAS\n1 -2.5",
         "Error en datos: Mallado en línea [1] con número de divisiones no positivo [-3]",
         {}},
        {geometry + "MALLADO_LÍNEAS\n1 4 1..2",
         "Error en datos: Mallado en línea [1] con relación de espaciado no válida [1..2]",
         {}},
        {geometry + "MALLADO_LÍNEAS\n1 4 0",
         "Error en datos: Mallado en línea [1] con relación de espaciado no positiva [0]",
         {}},
        {points + "4 9 9\nLÍNEAS\n4 SPLINE 1 2 4\nMALLADO_LÍNEAS\n4 4 2",
         "Error en datos: Mallado en línea spline [4] con relación de espaciado (no implementado)",
         {}},
        {geometry + "MALLADO_LÍNEAS\n1 4 1.5 7",
         "Error en datos: Mallado en línea [1] con número de parámetros excesivo",
         {}},
        {bars + "1 RÍGIDO_MEDIO ACERO IPE200 1e6\nMALLADO_LÍNEAS\n1 4",
         "Error en datos: Mallado en línea [1] con elemento rígido-medio",
         {}},
        {bars + "3 ARTICULADO 1 2\nMALLADO_LÍNEAS\n3 2",
         "Error en datos: Mallado en línea [3] con elemento articulado",
         {}},
    };
    return cases;
}

// The texts of a section in its global and its local form: {S} stands for the keyword's middle word
// (GLOBALES, LOCALES) and {s} for the message's (global, local).
std::vector<BadLine> bothForms(const std::vector<BadLine>& cases) {
    std::vector<BadLine> out;
    static const char* const forms[2][2] = {{"GLOBALES", "global"}, {"LOCALES", "local"}};
    for (const auto& form : forms) {
        for (BadLine c : cases) {
            for (std::string* t : {&c.text, &c.message}) {
                for (std::size_t at; (at = t->find("{S}")) != std::string::npos;) t->replace(at, 3, form[0]);
                for (std::size_t at; (at = t->find("{s}")) != std::string::npos;) t->replace(at, 3, form[1]);
            }
            out.push_back(c);
        }
    }
    return out;
}

const std::vector<BadLine>& displacementsAndPointLoads() {
    // Points 1 and 2 carry frame bars (three components), point 3 only links (two), point 4 nothing.
    const std::string model = elements + "PUNTOS\n4 9 9\n";
    static const std::vector<BadLine> cases = [&] {
        std::vector<BadLine> v = bothForms({
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1..2 1 0 0 0",
             "Error en datos: Desplazamiento {s} en punto no válido [1..2]",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 $ no state",
             "Error en datos: Desplazamiento {s} en punto [1] sin estado definido",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n9 1 0 0",
             "Error en datos: Desplazamiento {s} en punto inexistente [9]",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 1..2 0 0",
             "Error en datos: Desplazamiento {s} en punto [1] con estado no válido [1..2]",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 -1 0 0",
             "Error en datos: Desplazamiento {s} en punto [1] con estado negativo [-1]",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 99 0 0",
             "Error en datos: Desplazamiento {s} en punto [1] con estado máximo alcanzado [99]",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 1\n",
             "Error en datos: Desplazamiento {s} en punto [1] sin valores definidos",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 1 0 1..2",
             "Error en datos: Desplazamiento {s} no válido [1..2] en punto [1]",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 1 0 TODOS",
             "Error en datos: Desplazamiento {s} no válido [TODOS] en punto [1]",
             {}},
            {geometry + "DESPLAZAMIENTOS_{S}_PUNTOS\n1 1 0 0",
             "Error en datos: Desplazamiento {s} en punto [1] sin haber definido ningún tipo de elemento previamente",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n4 1 0 0",
             "Error en datos: Desplazamiento {s} en punto [4] que no forma parte del modelo",
             {}},
            {model + "DESPLAZAMIENTOS_{S}_PUNTOS\n3 1 0 0 0 0",
             "Error en datos: Desplazamiento {s} en punto [3] con número de componentes incorrecto",
             {}},
            {model + "CARGAS_{S}_PUNTOS\n1..2 1 0 0 0", "Error en datos: Carga {s} en punto no válido [1..2]", {}},
            {model + "CARGAS_{S}_PUNTOS\n1\n", "Error en datos: Carga {s} en punto [1] sin estado definido", {}},
            {model + "CARGAS_{S}_PUNTOS\n9 1 0 0", "Error en datos: Carga {s} en punto inexistente [9]", {}},
            {model + "CARGAS_{S}_PUNTOS\n1 1..2 0 0",
             "Error en datos: Carga {s} en punto [1] con estado no válido [1..2]",
             {}},
            {model + "CARGAS_{S}_PUNTOS\n1 -1 0 0",
             "Error en datos: Carga {s} en punto [1] con estado negativo [-1]",
             {}},
            {model + "CARGAS_{S}_PUNTOS\n1 99 0 0",
             "Error en datos: Carga {s} en punto [1] con estado máximo alcanzado [99]",
             {}},
            {model + "CARGAS_{S}_PUNTOS\n1 1\n", "Error en datos: Carga {s} en punto [1] sin valores definidos", {}},
            {model + "CARGAS_{S}_PUNTOS\n1 1 0 1..2", "Error en datos: Carga {s} no válida [1..2] en punto [1]", {}},
            {geometry + "CARGAS_{S}_PUNTOS\n1 1 0 0",
             "Error en datos: Carga {s} en punto [1] sin haber definido ningún tipo de elemento previamente",
             {}},
            {model + "CARGAS_{S}_PUNTOS\n4 1 0 0",
             "Error en datos: Carga {s} en punto [4] que no forma parte del modelo",
             {}},
            {model + "CARGAS_{S}_PUNTOS\n3 1 0 0 0 0",
             "Error en datos: Carga {s} en punto [3] con número de componentes incorrecto",
             {}},
        });
        const std::vector<BadLine> local = {
            {"DESPLAZAMIENTOS_LOCALES_PUNTOS\n",
             "Error en datos: Desplazamientos locales en puntos en problema tridimensional (no implementado)", spatial},
            {model + "DESPLAZAMIENTOS_LOCALES_PUNTOS\n3 1 0 0",
             "Error en datos: Desplazamiento local en punto [3] sin ángulos del sistema local definidos",
             {}},
            {model + "DESPLAZAMIENTOS_LOCALES_PUNTOS\n3 1 0 0 LIBRE",
             "Error en datos: Desplazamiento local en punto [3] con número de componentes incorrecto",
             {}},
            {"CARGAS_LOCALES_PUNTOS\n",
             "Error en datos: Cargas locales en puntos en problema tridimensional (no implementado)", spatial},
            {model + "CARGAS_LOCALES_PUNTOS\n3 1 0 -10",
             "Error en datos: Carga local en punto [3] sin ángulo del sistema local definido",
             {},
             "sistema local"},
        };
        v.insert(v.end(), local.begin(), local.end());
        return v;
    }();
    return cases;
}

const std::vector<BadLine>& lineLoads() {
    // Line 4 is a frame bar whose x goes out to 6 and comes back to 4; line 5 is a spring.
    const std::string model = elements +
                              "PUNTOS\n4 4 0\n5 0 -1\nLÍNEAS\n4 POLINOMIAL 1 3 4\n5 POLINOMIAL 1 5\n"
                              "ELEMENTOS_LÍNEAS\n4 RÍGIDO 1 1\n5 MUELLE NO 2\n";
    static const std::vector<BadLine> cases = [&] {
        std::vector<BadLine> v = bothForms({
            {model + "CARGAS_{S}_LÍNEAS\n1..2 1 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} en línea no válida [1..2]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1\n", "Error en datos: Carga {s} en línea [1] sin estado definido", {}},
            {model + "CARGAS_{S}_LÍNEAS\n9 1 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} en línea inexistente [9]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1..2 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} en línea [1] con estado no válido [1..2]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 -1 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} en línea [1] con estado negativo [-1]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 99 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} en línea [1] con estado máximo alcanzado [99]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1\n", "Error en datos: Carga {s} en línea [1] sin tipo definido", {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 CURVA 0 -1",
             "Error en datos: Carga {s} en línea [1] con tipo no válido [CURVA]",
             {}},
            // Punctual loads.
            {model + "CARGAS_{S}_LÍNEAS\n1 1 PUNTUAL\n",
             "Error en datos: Carga {s} puntual en línea [1] sin valores definidos",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\nFOR i = 1, 51\n1 1 PUNTUAL 0 -1 0 3\nEND",
             "Error en datos: Línea [1] con más de 50 cargas {s}es puntuales",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 PUNTUAL 0 1..2 0 3",
             "Error en datos: Carga {s} puntual no válida [1..2] en línea [1]",
             {}},
            {geometry + "CARGAS_{S}_LÍNEAS\n1 1 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} puntual en línea [1] sin haber definido ningún tipo de elemento previamente",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n2 1 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} puntual en línea [2] que no forma parte del modelo",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n5 1 PUNTUAL 0 -1 0 0.5",
             "Error en datos: Carga {s} puntual en línea [5] con elemento muelle",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n3 1 PUNTUAL 0 -1 0 3",
             "Error en datos: Carga {s} puntual en línea [3] con elemento articulado",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 PUNTUAL 0 -1 3",
             "Error en datos: Carga {s} puntual en línea [1] con número de componentes incorrecto",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 PUNTUAL 0 -1 0 5.998",
             "Error en datos: Carga {s} puntual en línea [1] con distancia incorrecta [5.998]",
             {}},
            // Distributed loads.
            {model + "CARGAS_{S}_LÍNEAS\n1 1 UNIFORME\n",
             "Error en datos: Carga {s} distribuida en línea [1] sin valores definidos",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\nFOR i = 1, 51\n1 1 UNIFORME 0 -1\nEND",
             "Error en datos: Línea [1] con más de 50 cargas {s}es distribuidas",
             {}},
            {geometry + "CARGAS_{S}_LÍNEAS\n1 1 UNIFORME 0 -1",
             "Error en datos: Carga {s} distribuida en línea [1] sin haber definido ningún tipo de elemento "
             "previamente",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n2 1 UNIFORME 0 -1",
             "Error en datos: Carga {s} distribuida en línea [2] que no forma parte del modelo",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 TRAPEZOIDAL 0 0 -1 1..2",
             "Error en datos: Carga {s} distribuida no válida [1..2] en línea [1]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 TRAPEZOIDAL 0 0 -1",
             "Error en datos: Carga {s} distribuida en línea [1] con número de componentes incorrecto",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n5 1 UNIFORME 0 -1",
             "Error en datos: Carga {s} distribuida en línea [5] con elemento muelle",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n3 1 UNIFORME 1 -3",
             "Error en datos: Carga {s} distribuida en línea [3] con elemento articulado",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 UNIFORME 0 -1 -1",
             "Error en datos: Carga {s} distribuida en línea [1] con distancia inicial incorrecta [-1]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 UNIFORME 0 -1 1 6",
             "Error en datos: Carga {s} distribuida en línea [1] con distancia final incorrecta [6]",
             {}},
            {model + "CARGAS_{S}_LÍNEAS\n1 1 PARABÓLICA 0 0 0 -1 -2 -1 3 3",
             "Error en datos: Carga {s} distribuida en línea [1] con distancias incorrectas [3 y 3]",
             {}},
        });
        const std::vector<BadLine> more = {
            {"CARGAS_LOCALES_LÍNEAS\n",
             "Error en datos: Cargas locales en líneas en problema tridimensional (no implementado)", spatial},
            {model + "CARGAS_GLOBALES_LÍNEAS\n1 1 UNIFORME -5 0",
             "Error en datos: Carga global distribuida en línea [1] con dirección paralela a la línea",
             {}},
            {model + "CARGAS_GLOBALES_LÍNEAS\n4 1 UNIFORME 0 -5",
             "Error en datos: Carga global distribuida en línea [4] con doble cara",
             {}},
            // Thermal and lack-of-fit loads.
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1..2 1 20",
             "Error en datos: Carga térmica en línea no válida [1..2]",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1\n",
             "Error en datos: Carga térmica en línea [1] sin estado definido",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n9 1 20", "Error en datos: Carga térmica en línea inexistente [9]", {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1 1..2 20",
             "Error en datos: Carga térmica en línea [1] con estado no válido [1..2]",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1 -1 20",
             "Error en datos: Carga térmica en línea [1] con estado negativo [-1]",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1 99 20",
             "Error en datos: Carga térmica en línea [1] con estado máximo alcanzado [99]",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1 1\n",
             "Error en datos: Carga térmica en línea [1] sin valor definido",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1 1 1..2",
             "Error en datos: Carga térmica en línea [1] con incremento de temperatura no válido [1..2]",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n1 1 20 5",
             "Error en datos: Carga térmica en línea [1] con más de un valor definido",
             {}},
            {model + "CARGAS_TÉRMICAS_LÍNEAS\n5 1 20", "Error en datos: Carga térmica en línea [5] sin barras", {}},
            {"CARGAS_TÉRMICAS_LÍNEAS\n1 1 20", "Error en datos: Carga térmica en línea [1] sin material definido",
             [model](kelo::Fem& fem) {
                 fem.read(model.c_str(), false, false, 0);
                 fem.lines_[0]->material_ = nullptr;
             }},
            {model + "MATERIALES\n3 YOUNG 1e10\nELEMENTOS_LÍNEAS\n3 ARTICULADO 3 2\nCARGAS_TÉRMICAS_LÍNEAS\n3 1 20",
             "Error en datos: Carga térmica en línea [3] con material [3] sin coeficiente de dilatación térmica "
             "definido",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1..2 1 0.01",
             "Error en datos: Carga por falta de ajuste en línea no válida [1..2]",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1\n",
             "Error en datos: Carga por falta de ajuste en línea [1] sin estado definido",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n9 1 0.01",
             "Error en datos: Carga por falta de ajuste en línea inexistente [9]",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1 1..2 0.01",
             "Error en datos: Carga por falta de ajuste en línea [1] con estado no válido [1..2]",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1 -1 0.01",
             "Error en datos: Carga por falta de ajuste en línea [1] con estado negativo [-1]",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1 99 0.01",
             "Error en datos: Carga por falta de ajuste en línea [1] con estado máximo alcanzado [99]",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1 1\n",
             "Error en datos: Carga por falta de ajuste en línea [1] sin valor definido",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1 1 1..2",
             "Error en datos: Carga por falta de ajuste en línea [1] con falta de ajuste no válida [1..2]",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n1 1 0.01 0.02",
             "Error en datos: Carga por falta de ajuste en línea [1] con más de un valor definido",
             {}},
            {model + "CARGAS_AJUSTE_LÍNEAS\n2 1 0.01",
             "Error en datos: Carga por falta de ajuste en línea [2] sin barras",
             {}},
            // Gravity.
            {model + "CARGAS_GRAVITATORIAS\n1..2 0 -9.81",
             "Error en datos: Carga gravitatoria con estado no válido [1..2]",
             {}},
            {model + "CARGAS_GRAVITATORIAS\n-1 0 -9.81",
             "Error en datos: Carga gravitatoria con estado negativo [-1]",
             {}},
            {model + "CARGAS_GRAVITATORIAS\n99 0 -9.81",
             "Error en datos: Carga gravitatoria con estado máximo alcanzado [99]",
             {}},
            {model + "CARGAS_GRAVITATORIAS\n1\n", "Error en datos: Carga gravitatoria sin aceleración definida", {}},
            {model + "CARGAS_GRAVITATORIAS\n1 0 1..2",
             "Error en datos: Carga gravitatoria con aceleración no válida [1..2]",
             {}},
            {model + "CARGAS_GRAVITATORIAS\n1 0 -9.81 0",
             "Error en datos: Carga gravitatoria con aceleración con número de componentes incorrecto",
             {}},
            {model + "MATERIALES\n3 YOUNG 1e10\nELEMENTOS_LÍNEAS\n3 ARTICULADO 3 2\nCARGAS_GRAVITATORIAS\n1 0 -9.81",
             "Error en datos: Carga gravitatoria en línea [3] con material [3] sin densidad definida",
             {}},
        };
        v.insert(v.end(), more.begin(), more.end());
        return v;
    }();
    return cases;
}

void check(const std::vector<BadLine>& cases) {
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.text);
        kelo::Fem fem;
        if (c.prepare) c.prepare(fem);
        EXPECT_EQ(readError(fem, c.text), c.message);
        std::string english;
        std::vector<std::string> gaps;
        if (!c.gap.empty()) gaps.push_back("Error in translation: '" + c.gap + "' is not in the dictionary");
        EXPECT_EQ(untranslated(c.message, &english), gaps) << english;
    }
}

}  // namespace

TEST_F(ReaderTest, GeneralReaderParametersGeometryAndCouplingsRefuseEachBadLineWithItsMessage) {
    check(generalAndGeometry());
}

TEST_F(ReaderTest, StatesMaterialsAndPropertiesRefuseEachBadLineWithItsMessage) { check(statesMaterialsProperties()); }

TEST_F(ReaderTest, ElementsAndMeshingRefuseEachBadLineWithItsMessage) { check(elementsAndMeshing()); }

TEST_F(ReaderTest, DisplacementsAndPointLoadsRefuseEachBadLineWithItsMessage) { check(displacementsAndPointLoads()); }

TEST_F(ReaderTest, LineLoadsAndGravityRefuseEachBadLineWithItsMessage) { check(lineLoads()); }
