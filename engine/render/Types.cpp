/*
 * Interns names as small integers: the first lookup of a name appends it to a table, later ones
 * find the same id, and one mutex guards both directions.
 */
#include "engine/render/Types.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace eng {
namespace {
struct PropertyTable {
    std::mutex mutex;
    std::unordered_map<std::string, PropertyId> ids;
    std::deque<std::string> names;  // stable addresses
};
PropertyTable& Table() {
    static PropertyTable t;
    return t;
}
}  // namespace

PropertyId PropertyToId(std::string_view name) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    // Ids are index plus one, so the first name gets 1 and never 0.
    PropertyId id = PropertyId(t.names.size()) + 1;
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const std::string& PropertyName(PropertyId id) {
    static const std::string none;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    if (id <= 0 || size_t(id) > t.names.size()) return none;
    // The reference outlives the lock because names are only ever appended.
    return t.names[size_t(id) - 1];
}

}  // namespace eng
