#pragma once

#include <string>
#include <vector>

// The picture of the stresses of one bar section: what it shows and where, computed without drawing.
namespace kelo {

// The shapes the picture knows by the section's name: a solid circle ("CI..."), a tube ("C..."), a solid
// rectangle ("RE..."), a hollow rectangle ("R..."), an I-shape ("H..." and "I..."), a tee ("T...") and a
// channel ("U..."). Catalogue shapes without their catalogue row are drawn as `other`: no dimension line, no
// letters and no sampling positions of their own.
enum class SectionKind { other, circle, tube, rectangle, hollowRectangle, ishape, tee, channel };

// The section shown and its stresses: the line and abscissa chosen, the internal forces there, the section
// (name, area, second moment, catalogue dimensions h, b, tw, tf, slope, centroid distance in metres, outline
// vertices with the index where a second contour starts) and the stresses sampled over the section's height
// (normal and shear stress at the left edge, von Mises stress at the web) and width (flange shear stress at the
// bottom fibre).
struct SectionPicture {
    int line = -1;             // index in the model's lines; -1: no bar line, nothing to draw
    int lineId = 0;
    int elementType = 0;
    double x = 0, N = 0, V = 0, M = 0;
    std::string name;
    double area = 0, inertia = 0;
    bool catalogued = false;
    double dimensions[6] = {0, 0, 0, 0, 0, 0};
    std::vector<double> outline;  // x, y pairs
    int split = 0;                // first vertex of the inner contour; 0 for one contour
    double sigmaBottom = 0, sigmaTop = 0, vonMisesBottom = 0, vonMisesTop = 0;
    std::vector<double> heights;  // relative heights, ascending
    std::vector<double> sigma, tau, vonMises;
    std::vector<double> widths;   // relative widths, ascending
    std::vector<double> tauFlange;
};

namespace section {

SectionKind kind(const std::string& name, bool catalogued);
// Whether the outline holds an outer and an inner contour.
bool twoContours(SectionKind kind);
// The relative width of the web face, where the von Mises stress is sampled.
double webFraction(SectionKind kind, const std::string& name, const double dimensions[6]);
// The sorted relative heights and widths sampled: every hundredth, and both sides of every jump of the
// section's width.
void samplingPositions(SectionKind kind, const std::string& name, const double dimensions[6],
                       std::vector<double>& heights, std::vector<double>& widths);

// Where things go, in the view's units, for an outline of size (sw, sh) in a view of size Lr at a zoom:
// the outline is drawn at X = centre + (px - cx + shift e) / W, Y = centre + (py - cy) / W, e the larger size;
// the shear, normal and von Mises columns stand at centre + first e / W, + (first + step) e / W and
// + (first + 2 step) e / W.
struct Layout {
    double step, shift, first, W;
};
Layout layout(double sw, double sh, double zoom, double Lr);

// The drawing scale of a diagram: its reference value times g, or 1 when that is 0.
double scale(double reference, double g);

}  // namespace section
}  // namespace kelo
