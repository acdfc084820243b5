#pragma once

#include <unordered_map>

#include "kelo/core/Vector.h"

namespace kelo {

// The entities of a list (points, lines, materials, properties: anything with an id_) by identifier, so that a
// reader finds one in constant time instead of going through the list. The index follows a list that grows at
// its end: what was appended since the last lookup is taken in then, and a list found shorter, or with
// another entity where the last one taken in stood, is indexed afresh. An entity's identifier must be set
// before the lookup that takes it in.
template <class Entity>
class IdIndex {
public:
    // Indexes the list afresh.
    void rebuild(const Vector<Entity*>& list) {
        ids_.clear();
        count_ = 0;
        last_ = nullptr;
        follow(list);
    }

    // The list is no longer the one indexed: shorter, or with another entity where the last one taken in
    // stood.
    bool stale(const Vector<Entity*>& list) const {
        return list.size() < count_ || (count_ > 0 && list[count_ - 1] != last_);
    }

    // Brings the index up to the list.
    void follow(const Vector<Entity*>& list) {
        if (stale(list)) {
            rebuild(list);
            return;
        }
        for (; count_ < list.size(); ++count_) {
            ids_.emplace(list[count_]->id_, list[count_]);
            last_ = list[count_];
        }
    }

    // The first entity of the list with the identifier, null when none.
    Entity* find(int id) const {
        auto found = ids_.find(id);
        return found == ids_.end() ? nullptr : found->second;
    }

    // Entities of the list taken in.
    int count() const { return count_; }

private:
    std::unordered_map<int, Entity*> ids_;
    int count_ = 0;
    const Entity* last_ = nullptr;
};

}  // namespace kelo
