#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace rb {

// A block of raw bytes read as numbers in the chosen byte order.
class MemoryBlock {
  public:
    MemoryBlock() = default;
    explicit MemoryBlock(QByteArray bytes) : data_(std::move(bytes)) {}

    bool LittleEndian = true;

    qsizetype Size() const { return data_.size(); }
    const QByteArray& Data() const { return data_; }
    // The signed 32-bit integer at `offset`; OutOfBoundsException past the end.
    qint32 Long(qsizetype offset) const;

  private:
    QByteArray data_;
};

}  // namespace rb
