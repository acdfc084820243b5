#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kelo/analysis/NumberingOwn.h"
#include "kelo/core/Error.h"
#include "kelo/elements/ElementMatrixBarLink.h"
#include "kelo/model/Node.h"

using kelo::Element;
using kelo::Node;
using kelo::NumberingOwn;
using kelo::Vector;

namespace {

// Nodes joined by two-node bars; each node's element list kept as the model keeps it.
struct Graph {
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::unique_ptr<Element>> elements;

    explicit Graph(int n) {
        for (int i = 0; i < n; ++i) nodes.push_back(std::make_unique<Node>(2, 2, 1, 1, 1));
    }
    void link(int a, int b) {
        auto bar = std::make_unique<kelo::ElementMatrixBarLink>(2, 1, 1);
        bar->nodes_[0] = nodes[a].get();
        bar->nodes_[1] = nodes[b].get();
        nodes[a]->elements_.push_back(bar.get());
        nodes[b]->elements_.push_back(bar.get());
        elements.push_back(std::move(bar));
    }
    Vector<Node*> nodeList() const {
        Vector<Node*> v;
        for (auto& n : nodes) v.push_back(n.get());
        return v;
    }
    Vector<Element*> elementList() const {
        Vector<Element*> v;
        for (auto& e : elements) v.push_back(e.get());
        return v;
    }
    std::vector<int> renumbered(kelo::ProgressCallback progress = nullptr) {
        NumberingOwn numbering(nodeList(), elementList());
        numbering.number();
        numbering.renumber(progress, 3);
        return numbers();
    }
    std::vector<int> numbers() const {
        std::vector<int> v;
        for (auto& n : nodes) v.push_back(n->number_);
        return v;
    }
    // Skyline size of the system with one equation per node: sum over nodes of number - smallest neighbour
    // number, plus one.
    long long profile() const {
        long long total = 0;
        for (auto& n : nodes) {
            int low = n->number_;
            for (int e = 0; e < n->elements_.size(); ++e)
                for (int k = 0; k < n->elements_[e]->nodes_.size(); ++k)
                    low = std::min(low, n->elements_[e]->nodes_[k]->number_);
            total += n->number_ - low + 1;
        }
        return total;
    }
};

std::vector<std::pair<int, std::string>> reports;
bool capture(int channel, std::string text) {
    reports.emplace_back(channel, text);
    return true;
}

TEST(Numbering, NumberGivesListOrder) {
    Graph g(3);
    g.link(0, 1);
    g.link(1, 2);
    NumberingOwn numbering(g.nodeList(), g.elementList());
    EXPECT_TRUE(numbering.numberNodes_);
    EXPECT_FALSE(numbering.numberElements_);
    g.elements[0]->number_ = 9;
    numbering.number();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.nodes[i]->number_, i);
        EXPECT_EQ(g.nodes[i]->originalNumber_, i);
    }
    EXPECT_EQ(g.elements[0]->number_, 9);  // elements are not numbered by this kind
}

TEST(NumberingOwn, ReverseCuthillMcKeeOrders) {
    struct Case {
        const char* name;
        int n;
        std::vector<std::pair<int, int>> links;
        std::vector<int> expected;
    } cases[] = {
        {"single node", 1, {}, {0}},
        {"chain in order", 4, {{0, 1}, {1, 2}, {2, 3}}, {3, 2, 1, 0}},
        // The chain 2-0-3-1: the start is the first node of least degree in list order (node 1), the
        // Cuthill-McKee order 1, 3, 0, 2, reversed.
        {"chain out of order", 4, {{2, 0}, {0, 3}, {3, 1}}, {1, 3, 0, 2}},
        // The start's chain level by level, then the other chain in list order; then reversed.
        {"two chains", 5, {{0, 1}, {2, 3}, {3, 4}}, {4, 3, 2, 1, 0}},
        // Node 0 (degree 1) reaches 1; from 1 the unnumbered neighbours 2 (degree 2), 3 (degree 2) and
        // 4 (degree 1) are numbered 4, 3, 2 by the exchange sort: 0, 1, 4, 3, 2 reversed.
        {"exchange sort", 5, {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 3}}, {4, 3, 0, 1, 2}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g(c.n);
        for (auto [a, b] : c.links) g.link(a, b);
        EXPECT_EQ(g.renumbered(), c.expected);
    }
}

TEST(NumberingOwn, ExchangeSortDoesNotKeepEqualDegreesInOrder) {
    Node a(2, 2, 1, 1, 1), b(2, 2, 1, 1, 1), c(2, 2, 1, 1, 1);
    a.degree_ = 2;
    c.degree_ = 2;
    b.degree_ = 1;
    std::vector<Node*> list{&a, &c, &b};
    NumberingOwn::orderNodesGrade(list);
    EXPECT_EQ(list, (std::vector<Node*>{&b, &c, &a}));
}

TEST(NumberingOwn, LevelStructureAndMarks) {
    Graph g(6);
    g.link(0, 1);
    g.link(0, 2);
    g.link(1, 3);
    g.link(2, 3);
    g.link(3, 4);  // node 5 is alone
    NumberingOwn numbering(g.nodeList(), g.elementList());
    NumberingOwn::Levels levels;
    numbering.calculateDescentNode(g.nodes[0].get(), levels);
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels[1], (std::vector<Node*>{g.nodes[1].get(), g.nodes[2].get()}));
    EXPECT_EQ(levels[3], (std::vector<Node*>{g.nodes[4].get()}));
    std::vector<int> marks;
    for (auto& n : g.nodes) marks.push_back(n->mark_);
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 1, 2, 3, -1}));
    // Renumbering leaves the degrees on the nodes.
    numbering.number();
    numbering.renumber(nullptr, 0);
    std::vector<int> degrees;
    for (auto& n : g.nodes) degrees.push_back(n->degree_);
    EXPECT_EQ(degrees, (std::vector<int>{2, 2, 2, 3, 1, 0}));
}

// A long strip of triangles (a truss girder) listed top chord first, then bottom chord: in input order every
// diagonal spans half the list; the reverse Cuthill-McKee order keeps the profile narrow.
TEST(NumberingOwn, ShrinksTheProfileOfALongChain) {
    const int bays = 60;
    Graph g(2 * (bays + 1));
    auto top = [](int i) { return i; };
    auto bottom = [&](int i) { return bays + 1 + i; };
    for (int i = 0; i < bays; ++i) {
        g.link(top(i), top(i + 1));
        g.link(bottom(i), bottom(i + 1));
        g.link(top(i), bottom(i));
        g.link(top(i), bottom(i + 1));
    }
    g.link(top(bays), bottom(bays));
    NumberingOwn numbering(g.nodeList(), g.elementList());
    numbering.number();
    long long input = g.profile();
    std::vector<int> numbers = g.renumbered();
    long long reordered = g.profile();
    EXPECT_LT(reordered * 10, input) << "input " << input << ", renumbered " << reordered;
    // Still a permutation of 0 .. N - 1.
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i) EXPECT_EQ(sorted[i], i);
}

TEST(NumberingOwn, ReportsStartLevelsAndEnd) {
    Graph g(4);
    g.link(0, 1);
    g.link(1, 2);
    g.link(2, 3);
    reports.clear();
    g.renumbered(capture);
    std::vector<std::pair<int, std::string>> expected = {
        {3, "Renumerando grados de libertad"},
        {-1, ""}, {3, "Renumerando grados de libertad (1)"},
        {-1, ""}, {3, "Renumerando grados de libertad (2)"},
        {-1, ""}, {3, "Renumerando grados de libertad (3)"},
        {3, "Renumeración grados de libertad"},
    };
    EXPECT_EQ(reports, expected);
    // With no nodes only the start text.
    Graph empty(0);
    reports.clear();
    empty.renumbered(capture);
    EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{3, "Renumerando grados de libertad"}}));
}

TEST(Numbering, SaveMatrixWritesThePattern) {
    Graph g(2);
    g.link(0, 1);
    g.nodes[0]->number_ = 5;
    g.nodes[1]->number_ = 2;
    NumberingOwn numbering(g.nodeList(), g.elementList());
    std::string name = ::testing::TempDir() + "pattern_test.txt";
    numbering.saveMatrix(name);
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "5  5\r\n5  2\r\n5  2\r\n2  2\r\n");
    std::remove(name.c_str());

    std::string bad = ::testing::TempDir() + "no_such_folder/pattern.txt";
    try {
        numbering.saveMatrix(bad);
        FAIL() << "no error";
    } catch (const kelo::Error& e) {
        EXPECT_EQ(e.kind_, 3);
        EXPECT_EQ(e.message_, "Error al guardar el archivo [" + bad + "]");
    }
}

}  // namespace
