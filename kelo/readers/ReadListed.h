#pragma once

// The frame shared by the data lines of the displacement and load sections that list points or lines.

#include <type_traits>

#include "kelo/analysis/Fem.h"
#include "kelo/readers/ReadTools.h"

namespace kelo {

template <class Entity, class Body>
void Fem::readListed(std::stringstream& input, std::string& word, const Vector<Entity*>& entities,
                     const std::string& item, const char* adjective, Body body) {
    for (;;) {
        if (!reading::startsList(pointNext(input, true))) return;
        Vector<int> list;
        bool all = false;
        if (readLinespace(input, list, word, all)) {
            checkExpression(word, adjective);
            throw reading::dataError(item, word);
        }
        if (all) reading::appendIds(entities, list);
        if (list.size() == 0) {
            reading::skipRestOfLine(input);
            continue;
        }
        if (endLine(input)) throw reading::dataError(item, " [", list[0], "] sin estado definido");
        // The state and the values are read again, and their expressions evaluated again, for every listed
        // entity; one listed twice receives the line twice.
        const int start = inputPosition(input);
        LineAgain again(*this);
        for (int k = 0; k < list.size(); ++k) {
            again.moveTo(input, start, k);
            Entity* entity = nullptr;
            if constexpr (std::is_same_v<Entity, Point>)
                entity = &entities == &points_ ? pointById(list[k]) : reading::findId(entities, list[k]);
            else if constexpr (std::is_same_v<Entity, Line>)
                entity = &entities == &lines_ ? lineById(list[k]) : reading::findId(entities, list[k]);
            else
                entity = reading::findId(entities, list[k]);
            if (!entity) throw reading::dataError(item, " inexistente [", list[k], "]");
            const int state = readState(input, word, item + " [" + Str::format(entity->id_, 0) + "]");
            body(entity, state);
        }
    }
}

}  // namespace kelo
