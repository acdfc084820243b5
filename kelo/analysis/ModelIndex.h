#pragma once

#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kelo/core/Vector.h"
#include "kelo/model/IdIndex.h"
#include "kelo/model/PointIndex.h"

namespace kelo {

class Line;
class Material;
class Point;
class Property;

// Which lines of a list hold which points, and where. The lines taken in are those of the list when it was
// last followed, with the points they held then, and any point a line gained since and was told of. Each
// lookup checks what it finds against the lines as they stand, so that a line that has lost a point (an end
// moved onto a joint, an entry taken back) no longer counts for it.
class LineHolders {
public:
    // Takes in the lines appended to the list since the last call (of each, its first `ends` points); a list
    // found shorter, or with another line where the last one taken in stood, is taken in afresh.
    void follow(const Vector<Line*>& list, int ends = INT_MAX);
    // Forgets every line: the next follow takes the list in afresh.
    void clear();
    // The line at `position` of the list, if taken in, has gained a point at k.
    void gained(const Vector<Line*>& list, int position, int k);
    // Calls visit(position, k) for every place k where a line of the list taken in holds the point, by
    // position and then by k (so that the first call for a line gives the point's first place in it). The
    // calls must not look anything up in these holders.
    template <class Visit>
    void visit(const Vector<Line*>& list, const Point* p, Visit visit) const;
    // The position of the first line taken in that holds the point, -1 when none.
    int first(const Vector<Line*>& list, const Point* p) const;

private:
    struct Place {
        const Line* line;
        int position;
        int k;
    };
    // Fills found_ with the places where lines hold the point as they stand, sorted by position and then by k.
    void placesOf(const Vector<Line*>& list, const Point* p) const;

    std::unordered_multimap<const Point*, Place> places_;
    int count_ = 0;
    const Line* last_ = nullptr;
    int ends_ = INT_MAX;
    mutable std::vector<Place> found_;
};

template <class Visit>
void LineHolders::visit(const Vector<Line*>& list, const Point* p, Visit visit) const {
    placesOf(list, p);
    for (std::size_t i = 0; i < found_.size(); ++i)
        if (i == 0 || found_[i].position != found_[i - 1].position || found_[i].k != found_[i - 1].k)
            visit(found_[i].position, found_[i].k);
}

// The model's lists as the general reader and the checks after it look into them while a text is read:
// entities by identifier and by place, the lines and couplings that hold a point, and a few facts that would
// otherwise take a walk through a whole list at every data line. The model keeps one only while it reads, and
// its own operations bring each part up to date before they use it.
struct ModelIndex {
    PointIndex points;            // points_
    IdIndex<Line> lines;          // lines_
    IdIndex<Material> materials;  // materials_
    IdIndex<Property> properties; // properties_
    IdIndex<Point> joints;        // couplingPoints_
    LineHolders held;             // lines_ and their defining points
    LineHolders coupled;          // couplings_ and their points
    LineHolders springEnds;       // springLines_ and their first two points
    // Some point or line has had an element type during this read. No entry that succeeds takes one away.
    bool typed = false;
    // The springs taken in, and the positions of those that had no stiffness yet when last looked at.
    int springsSeen = 0;
    const Line* lastSpring = nullptr;
    std::vector<int> springsWithout;
    // The envelope rows taken in and the smallest first state among them.
    int envelopeRows = 0;
    int envelopeFirst = INT_MAX;
    // Every address that a remembered expression may write into and that the meshing section may replace:
    // those remembered when the section first needed them, and the spacing ratios it has read since.
    bool spacingsKnown = false;
    std::unordered_set<const double*> spacings;
};

}  // namespace kelo
