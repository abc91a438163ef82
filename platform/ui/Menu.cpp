/*
 * Keeps a tree of menu items in which each item owns its sub-items. Item returns nullptr for an
 * out-of-range index, Child searches one level by name, and _Lookup searches depth-first.
 */
#include "platform/ui/Menu.h"

namespace rb {

void MenuItem::Append(std::unique_ptr<MenuItem> item) {
    if (item) items_.push_back(std::move(item));
}

MenuItem* MenuItem::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

MenuItem* MenuItem::Child(const QString& name) const {
    for (const auto& item : items_)
        if (item->Name == name) return item.get();
    return nullptr;
}

MenuItem* MenuItem::_Lookup(const QString& name) const {
    for (const auto& item : items_) {
        if (item->Name == name) return item.get();
        // Each item is checked before its own sub-items, so when names repeat, the first match in
        // that order wins.
        if (MenuItem* found = item->_Lookup(name)) return found;
    }
    return nullptr;
}

}  // namespace rb
