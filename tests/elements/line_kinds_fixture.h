#pragma once

#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

#include "kelo/model/Line.h"
#include "kelo/model/Node.h"
#include "kelo/model/Point.h"

// Points given by coordinates, and the release of every node the points and a line made (the model's job).
struct LinePoints {
    std::vector<std::unique_ptr<kelo::Point>> points;
    std::vector<std::unique_ptr<kelo::Line>> lines;

    kelo::Point* add(std::initializer_list<double> c, int id = 0) {
        auto p = std::make_unique<kelo::Point>();
        p->id_ = id == 0 ? int(points.size()) + 1 : id;
        p->coordinates_.resize(int(c.size()));
        int k = 0;
        for (double v : c) p->coordinates_[k++] = v;
        points.push_back(std::move(p));
        return points.back().get();
    }
    // A line through every point added so far, released with the points.
    template <class L>
    L& make() {
        auto line = std::make_unique<L>();
        for (auto& p : points) line->points_.push_back(p.get());
        L& ref = *line;
        lines.push_back(std::move(line));
        return ref;
    }
    ~LinePoints() {
        std::set<kelo::Node*> nodes;
        for (auto& p : points)
            if (p->node_) nodes.insert(p->node_);
        for (auto& l : lines)
            for (int i = 0; i < l->nodes_.size(); ++i)
                if (l->nodes_[i]) nodes.insert(l->nodes_[i]);
        for (kelo::Node* n : nodes) delete n;
    }
};
