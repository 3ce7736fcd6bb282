/*
 * Links nodes in both directions and releases them from the top down. Release takes entries off a
 * node's own lists before it calls the nodes they name, because a released child calls back into
 * its parents.
 */
#include "spl/base/relation.h"

#include <algorithm>
#include <list>
#include <utility>

#include "platform/lock.h"

namespace SPL {
namespace {

// The only state that instances share.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
platform::CriticalSection g_relationRegistryLock;
std::list<const void*> g_relationRegistry;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void AppendOnce(std::vector<BaseRelation*>& nodes, BaseRelation& node) {
    if (std::find(nodes.begin(), nodes.end(), &node) == nodes.end()) nodes.push_back(&node);
}

}  // namespace

BaseRelation::BaseRelation() {
    const platform::CriticalSectionLock lock(g_relationRegistryLock);
    // The address has to be registered before the constructor runs. Taking it out keeps a later
    // node at the same address from counting as self-owned.
    delete_on_release_ = g_relationRegistry.remove(this) > 0;
}

void BaseRelation::Release() {
    while (!children_.empty()) {
        BaseRelation* child = children_.back();
        children_.pop_back();
        // The child may delete itself here, so it is not touched afterwards.
        child->Release();
    }
    for (BaseRelation* parent : std::exchange(parents_, {})) parent->RemoveChild(*this);
    if (delete_on_release_) delete this;
}

void BaseRelation::AddChild(BaseRelation& child) {
    AppendOnce(children_, child);
    child.AddParent(*this);
}

void BaseRelation::RemoveChild(BaseRelation& child) {
    // The child's own list of parents is left alone; Release has already emptied it.
    std::erase(children_, &child);
}

void BaseRelation::AddParent(BaseRelation& parent) {
    AppendOnce(parents_, parent);
}

}  // namespace SPL
