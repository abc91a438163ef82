#pragma once

#include <QtGlobal>

namespace rb {

// The unsigned 32-bit big-endian number in the four bytes at `p`.
inline quint32 BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

}  // namespace rb
