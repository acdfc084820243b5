#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kelo/view/OpenGL.h"

namespace kelo {

class Element;
class Fem;
class Line;
class Node;
class Point;
struct SectionPicture;
template <typename T> class Vector;

// The library's view of a finite-element model: the model pointer, the display switches (drawFlags_ bits:
// 0x1 numbering, 0x2 axes, 0x4 supports, 0x8 loads, 0x10 rulers or legend, 0x20 two-node elements also in
// continuum models, 0x40 reactions, 0x80 deformed shape, 0x200 axial, 0x400 shear and 0x1000 moment
// diagrams), the label switches (labelFlags_: 0x2 point numbers, 0x4 line numbers, 0x10 load values, 0x20
// diagram values, 0x40 all), the user scale factors, the diagram scales and the per-frame load maxima. It draws
// the general scene of a model: supports, loads, reactions, lines, couplings, springs, elements, result
// diagrams, rulers or legend, title and numbering; or, when the model asks for them, the stiffness-matrix
// picture or the worst section's stresses. Every size is a fraction of the view size M (referenceLength) so
// that symbols keep their size on the screen. Angles between the routines are radians. The model is not owned.
class OpenGLFem : public OpenGL {
public:
    Fem* model_;
    int drawFlags_;
    int contourKind_;           // result field drawn as a colour map; 0 none
    int labelFlags_;
    double textFactor_;
    double arrowFactor_;
    double radiusFactor_;
    bool textFactorOn_;
    double diagramScales_[3];   // drawing length per unit of axial force, shear force, bending moment
    double forcePointMax_;      // largest concentrated force component of the drawn states
    double momentPointMax_;     // largest concentrated moment
    double loadLineMax_;        // largest distributed-load intensity
    double loadDistributedMax_; // largest local axial distributed-load intensity (structural models)

    explicit OpenGLFem(Fem* model);
    ~OpenGLFem() override;

    // Virtual operations, in the order the truss view relies on.
    // Picking: every active element under the name node count + its index; nodes are named, never drawn.
    void render(bool picking) override;
    virtual void calculateAmplificationDeform();
    // Model box, margins, projection and load maxima; true when there is no model.
    virtual bool calculateLimits();
    virtual void renderLines();
    virtual void renderSupports(int state);
    virtual void renderLoadsPoints(int state, double factor);
    virtual void renderLoadsLines(int state, double factor);
    virtual void renderLoadsAreas(int state, double factor);
    virtual void renderLoadsVolumes(int state, double factor);
    virtual void renderSupportLine(Line* line, int state);
    virtual void renderLoadPoint(Point* point, int state, double factor);
    virtual void renderSpring(Line* line);

    // The layers of the general scene. The five state walks draw the base state and the shown state, or the
    // states of a shown combination with their factors, through the per-state operations above.
    void renderSelect();
    void renderAxes();
    void renderCouplings();
    void renderSupports();
    void renderLoadsPoints();
    void renderLoadsLines();
    void renderLoadsAcceleration();
    void renderReactions();
    void renderLoadsAreas();
    void renderLoadsVolumes();
    void renderPoints();
    void renderContour();
    void renderElements();
    void renderAreas();
    void renderElementsContour();

    void renderNode(int node);
    void renderElement(int element);
    void renderTitle(bool withState);
    void renderLogotype();

    // Result diagrams along the bar lines: scales, curves, sign symbols and value labels.
    void calculateScaleDiagrams();
    void renderDiagrams();
    void vertexDiagram(int line, int element, int component);
    void renderMono(int kind, double x, double y, double angle, double value);
    // The envelope of the shown envelope state: for each component the maximum and the minimum curve as one
    // outline, sign symbols on each side and the values at the ends and extremes.
    void renderEnvelopes();
    // Vertices of one element's envelope curve (side: true the maximum); mode 0 every station, -1 the first
    // only, any other the last only.
    void vertexEnvelope(int line, int element, int component, bool maximum, int mode);
    // The abscissae of a line's sign symbols of a component: one per stretch of constant sign.
    std::vector<double> symbolAbscissae(int line, int component);
    // The stations of one element's diagram curve (what vertexDiagram emits), three coordinates each.
    void diagramStations(int line, int element, int component, std::vector<double>& xyz);

    // Scale rulers or colour legend at the bottom, result title at the top left.
    void renderScale();
    // The title renderScale writes (untranslated): the colour map's or the diagrams', and the amplification.
    std::string scaleTitle() const;
    // The tessellator's error callback: records the error. fillOutline raises it once the polygon is done.
    static void errorTessellation(unsigned int error);
    // Fills a polygon with the tessellator (odd winding); vertices from `split` on form a second contour
    // (split 0 or the vertex count: one contour). A malformed polygon is a kind-3 error raised after the
    // tessellator has finished with it.
    void fillOutline(const std::vector<double>& xy, int split);
    // Hooks for continuum drawing; empty here.
    void renderMaps();
    void renderAreasThick(int state);
    void renderElementContour(int element, bool deformed);
    void renderElement(int element, int count, bool deformed);
    void vertexElement(int element, int count, bool deformed);

    // Reactions of one load state weighed by a factor, as red dashed arrows at the restrained nodes.
    void renderReactions(int state, double weight);
    void renderReaction(Node* node, int state, double weight);
    bool directionNode(Node* node, double angle, bool preferRight);

    void calculateBox();
    void calculateMargins();
    void calculateLoadMaxima();
    // The largest displacement over the shown states (nodes, and bar lines sampled along their elements).
    double largestDisplacement();
    void vertexBar(int element, bool colour, bool deformed);

    // Texts. Both only set the raster position and call the current font lists.
    void renderText(const std::string& text, double x, double y, double z, double perCharacter,
                    double horizontal, double vertical);
    void renderTextAngle(const std::string& text, double x, double y, double z, double angle);
    void textPosition(int length, double x, double y, double z, double perCharacter, double horizontal,
                      double vertical, double out[3]) const;
    void textAnglePosition(int length, double x, double y, double z, double angle, double out[3]) const;
    void renderNumbering();

    // Picking over the general scene's names.
    int nodeSelection(int x, int y, int* out);
    int elementSelection(int x, int y, int* out);
    int nodeClosest(int x, int y);
    // The node of a point among the picked nodes (the first picked one that is some point's node), else the
    // first picked node, else -1.
    int closestOfPicked(const std::vector<int>& picked) const;
    void resetDibujo();

    void renderCoupling(Line* coupling, const Vector<bool>& coupled);

    void renderSupport(Point* point, Vector<double>& position, double angle, const Vector<bool>& restrained);
    void renderSupportPoint(Point* point, int state);
    // The angle renderSupportPoint turns a point's symbol by.
    double supportPointAngle(Point* point, int state);
    double supportLineAngle(Line* line, int state, double r);
    bool directionPoint(Point* point, double angle, bool preferRight);

    void renderLoadsAcceleration(int state, double factor);
    void renderAcceleration(Vector<double>& a);
    void renderVolumetricLoad(Vector<double>& v, double x, double y, double z);
    void renderAngularVelocity(double w, double x, double y);

    void renderPunctualGlobalLoadLine(Line* line, int state, int slot, double factor);
    void renderPunctualLocalLoadLine(Line* line, int state, int slot, double factor);
    void renderDistributedGlobalLoadLine(Line* line, int state, int slot, double factor);
    void renderDistributedLocalLoadLine(Line* line, int state, int slot, double factor);
    void renderIncrementTemperatureLine(Line* line, int state, double factor);
    void renderLackAdjustingLine(Line* line, int state, double factor);
    void renderIncrementTemperature(double value, double x, double y, double z, double angle);
    void renderLackAdjusting(double value, double x, double y, double z, double angle);

    // The most unfavourable bar section of the shown state in place of the model: outline, stresses over its
    // height and width, values, dimension letters and header lines.
    void renderSection();
    // The section renderSection shows and its sampled stresses; false when no bar line has a section to show.
    bool sectionPicture(SectionPicture& picture);
    void renderSectionPicture(const SectionPicture& picture);

    // The stiffness-matrix picture of the model, renumbering it first when both orders store the same profile.
    void renderStiffness();
    // The stiffness matrix in place of the model: a cell for every pair of nodes sharing an element (input
    // order below the diagonal, the current numbering above it while the model renumbers), and the memory,
    // operations and time of the dense, band, profile and sparse schemes from their entry counts.
    void renderStiffnessPicture(const long long counts[6], double secondsPerMultiplication);
    // Pitch, side and inset of the cells for a node count on a square of the given side.
    static void stiffnessCells(int nodes, double side, double& pitch, double& cell, double& inset);
    // Seconds per multiplication on this machine, measured over at least 0.2 s.
    static double multiplicationSeconds();

    // The label-font scale: textScale_, times textFactor_ while textFactorOn_ is set.
    double textSize() const;

protected:
    // Push the model-view matrix and rotate the scene about the view centre; popped by the caller.
    void sceneTransform();
    // The 256 glyph lists of a font from the window, at list base 1000.
    void makeFont(int height, int weight);
    void deleteFont();
    // The label font of height round(14 x textSize()), and its end (flush, lists deleted).
    void labelFont();
    void labelFontEnd();
    // The model's load states that the shown state draws: the shown state, or an envelope's states.
    void shownStates(std::vector<int>& states) const;
    // The load states a scene layer draws with their factors: the base state, then the shown simple state or
    // the states of the shown combination (nested combinations expanded one level when `expand`).
    void drawnStates(std::vector<std::pair<int, double>>& states, bool expand) const;
    bool solid() const;
    // The displacement of a node in the shown state (zeros when it has none).
    void nodeDisplacement(const Node* node, double d[3]) const;

private:
    // Calls draw for each of a layer's drawn states inside the scene transform, in red for the load layers;
    // nothing without a model or drawn states.
    void eachDrawnState(bool expand, bool loadColour, const std::function<void(int, double)>& draw);
    void renderPunctualLoadLine(Line* line, int state, int slot, double factor, bool local);
    // A plane force of value f as an arrow of length u at angle alpha, pushing at (x, y) or pulling from it, and
    // its label; a plane moment m as a half-circle arrow of diameter d turning its way, and its label.
    void renderForceArrow(double x, double y, double alpha, double f, double u, bool push, bool labels);
    void renderMomentArrow(double x, double y, double m, double d, bool labels);
    void renderSupportSymbol(const Vector<bool>& restrained);
    void renderDiagramLabels(int line, int component, const std::vector<std::pair<double, double>>& labels);
    // The sign symbol of a component's value at the line parameter r, halfway between the axis and the curve.
    void renderSignSymbol(Line* line, int c, double r, double value);
    // One side's value of a component at a section of a line (element -1: at the line abscissa given in
    // abscissa), the state it comes from (0: none beats zero) and its abscissa along the line.
    double envelopeValue(int line, int element, double x, int component, bool maximum, int& state, double& abscissa);
    void renderHinge(double x, double y, double z, double radius);
    static int tessellationError_;
};

}  // namespace kelo
