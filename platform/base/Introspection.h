#pragma once

#include <QString>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "platform/base/RuntimeException.h"

// Type information of objects at run time.
namespace rb::Introspection {

struct TypeInfo {
    // The class name without namespaces: "NilObjectException", "Timer".
    QString FullName;
};

// The dynamic class name of a polymorphic object, demangled, namespaces dropped.
QString ClassNameOf(const std::type_info& type);

// Type information of `object`'s class; nullopt for no object. Exceptions name their class as
// they report it; other objects by their dynamic type.
template <class T>
std::optional<TypeInfo> GetType(const T* object) {
    if (object == nullptr) return std::nullopt;
    if constexpr (std::is_base_of_v<RuntimeException, T>)
        return TypeInfo{object->ClassName()};
    else
        return TypeInfo{ClassNameOf(typeid(*object))};
}

}  // namespace rb::Introspection
