#pragma once

#include "kelo/view/OpenGLFem.h"

namespace kelo {

class ElementMatrixBarLinkQor;
class FemQor;
class Node;
class NodeQor;

// The view of a truss model over its design domain: the domain grid with edge marks and axis letters, the
// joints as grey spheres, supports as grey cones, the loads of the shown state as grey arrows and, once the
// model holds results or its last step failed, the active bars as lit tubes coloured by stress. The picking
// scene is the grid points, so that a click snaps to the grid. A bar's drawing kind (its exportType_) marks
// candidates (-1, a dashed line) and bars of other kinds (green); the wire-frame drawing shows bars as lines
// and the supports and loads through the library's symbols.
class OpenGLFemQor : public OpenGLFem {
public:
    double stressMin_;     // bar stress range of the frame
    double stressMax_;
    double freeLoadMax_;   // largest free load component of the shown state: the load-arrow reference

    explicit OpenGLFemQor(FemQor* model);
    ~OpenGLFemQor() override;

    using OpenGLFem::renderLoadsLines;
    using OpenGLFem::renderLoadsPoints;
    using OpenGLFem::renderSupports;

    void render(bool picking) override;
    // Model box, margins, projection and load maxima; true when there is no model.
    bool calculateLimits() override;
    void renderLines() override;
    void renderSupports(int state) override;
    void renderLoadsPoints(int state, double scale) override;
    void renderLoadsLines(int state, double scale) override;
    void renderSupportLine(Line* line, int state) override;
    void renderLoadPoint(Point* point, int state, double scale) override;

    void renderOptimization();
    void calcularValoresMinMax();
    void renderRotula(NodeQor* joint, int state);
    void renderCarga(NodeQor* joint, int state);
    void renderBarra(ElementMatrixBarLinkQor* bar);
    bool direccionNodo(NodeQor* joint, double angle);
    void renderDomain();
    // The grid point drawn nearest to a window position (y from the top) within a 49 x 49 pixel square:
    // true and its model coordinates, or false leaving x and y unchanged.
    bool pointClosest(int x, int y, double& pointX, double& pointY);
    // The name of that grid point (column + row x (gridX_ + 1)), or -1.
    int pointSelection(int x, int y);

    // Outer radius of a circular tube of area a and wall ratio v (wall over outer radius, 1 solid).
    static double tubeRadius(double a, double v);

private:
    FemQor* truss() const;
    bool jointDrawn(const Node* joint, int state) const;
    // Radius of a bar's tube before the user and area scales (see the compressed and square exceptions).
    double barRadius(ElementMatrixBarLinkQor* bar);
    // The area a bar is drawn with: its own, or the first property's for the bars of drawing kind 2 and -2.
    double barArea(ElementMatrixBarLinkQor* bar);
    double barStress(ElementMatrixBarLinkQor* bar);
    double* barColour(ElementMatrixBarLinkQor* bar);
    void gridPoint(int i, int j, double& x, double& y) const;
};

}  // namespace kelo
