#pragma once

#include <string>

#include "kelo/view/OpenGL.h"

namespace kelo {

class Fem;
class Line;
class Point;
template <typename T> class Vector;

// The library's view of a finite-element model: the model pointer, the display switches (drawFlags_ bits:
// 0x1 numbering, 0x2 axes, 0x4 supports, 0x8 loads, 0x10 legend, 0x20 undeformed two-node elements, 0x40
// reactions, 0x80 deformed shape, 0x200/0x400/0x1000 diagrams), the user scale factors, the per-frame load
// maxima, the element picking scene, the title and the logotype. The model is not owned.
class OpenGLFem : public OpenGL {
public:
    Fem* model_;
    int drawFlags_;
    int contourKind_;
    int labelFlags_;
    double textFactor_;
    double arrowFactor_;
    double radiusFactor_;
    bool textFactorOn_;
    double diagramScales_[3];
    double forcePointMax_;
    double momentPointMax_;
    double loadLineMax_;
    double loadDistributedMax_;

    explicit OpenGLFem(Fem* model);
    ~OpenGLFem() override;

    // Picking: every active element under the name node count + its index; nodes are never drawn.
    void render(bool picking) override;
    virtual void calculateAmplificationDeform();
    // True when there is nothing to draw.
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

    void renderNode(int node);
    void renderElement(int element);
    void renderTitle(bool withState);
    void renderLogotype();
    void renderNumbering();
    // Draws the Latin-1 bytes of a text from the current font lists at the given place (see the offsets).
    void renderText(const std::string& text, double x, double y, double z, double perCharacter,
                    double horizontal, double vertical);
    void resetDibujo();
    void renderSupport(Point* point, Vector<double>& position, double angle, const Vector<bool>& restrained);
    void renderSupportPoint(Point* point, int state);
    bool directionPoint(Point* point, double angle, bool byCosine);
    void vertexBar(int element, bool colour, bool deformed);

protected:
    // Push the model-view matrix and rotate the scene about the view centre; popped by the caller.
    void sceneTransform();
    // The 256 glyph lists of a font from the window, at list base 1000.
    void makeFont(int height, int weight);
    void deleteFont();
};

}  // namespace kelo
