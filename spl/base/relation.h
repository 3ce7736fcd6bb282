#pragma once

#include <vector>

namespace SPL {

/// A node among parents and children, which is released together with its children.
class BaseRelation {
public:
    BaseRelation();
    BaseRelation(const BaseRelation&) = delete;
    BaseRelation& operator=(const BaseRelation&) = delete;
    virtual ~BaseRelation() = default;

    /// Releases the children, the last first, and leaves every parent.
    void Release();
    void AddChild(BaseRelation& child);
    void RemoveChild(BaseRelation& child);
    void AddParent(BaseRelation& parent);

private:
    std::vector<BaseRelation*> children_;
    std::vector<BaseRelation*> parents_;
    /// The node's address was in the process's registry of nodes that own themselves.
    bool delete_on_release_ = false;
};

}  // namespace SPL
