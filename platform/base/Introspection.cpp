/*
 * Turns a type's mangled name into the class name shown to users. It demangles through the C++ ABI
 * and keeps the raw name when demangling fails.
 */
#include "platform/base/Introspection.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace rb::Introspection {

QString ClassNameOf(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    // "rb::Timer" -> "Timer"; template arguments are left alone.
    const qsizetype angle = name.indexOf(QLatin1Char('<'));
    // Only a "::" before the first "<" counts, so "rb::Box<rb::Timer>" gives "Box<rb::Timer>".
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"), angle < 0 ? -1 : angle);
    if (scope >= 0) name.remove(0, scope + 2);
    return name;
}

}  // namespace rb::Introspection
