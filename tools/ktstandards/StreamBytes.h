// Reading what a QDataStream (Qt 5.15, big-endian) wrote straight from memory: results come
// back by the thousand from workers and from the cache, and a stream over a QBuffer costs
// more per value than the value itself.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace kt::batch {

/// A cursor over bytes in QDataStream's form. A read past the end, or a size that does not
/// fit, makes ok() false for good and gives empty values.
class BytesIn {
 public:
  explicit BytesIn(const QByteArray& bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }
  bool atEnd() const { return m_at == m_bytes.size(); }

  BytesIn& operator>>(qint32& n) {
    n = static_cast<qint32>(take<quint32>());
    return *this;
  }
  BytesIn& operator>>(qint64& n) {
    n = static_cast<qint64>(take<quint64>());
    return *this;
  }
  BytesIn& operator>>(bool& b) {
    b = take<quint8>() != 0;
    return *this;
  }
  BytesIn& operator>>(QByteArray& b) {
    b.clear();
    const quint32 size = take<quint32>();
    if (size == kNull || !room(size)) return *this;
    b = QByteArray(m_bytes.constData() + m_at, static_cast<int>(size));
    m_at += static_cast<int>(size);
    return *this;
  }
  BytesIn& operator>>(QString& s) {
    s.clear();
    const quint32 size = take<quint32>();  // in bytes, of UTF-16 units
    if (size == kNull) return *this;
    if (size % 2 != 0 || !room(size)) {
      m_ok = false;
      return *this;
    }
    s = QString(static_cast<int>(size / 2), Qt::Uninitialized);
    qFromBigEndian<quint16>(m_bytes.constData() + m_at, size / 2, s.data());
    m_at += static_cast<int>(size);
    return *this;
  }
  template <class T>
  BytesIn& operator>>(QList<T>& list) {
    list.clear();
    const quint32 count = take<quint32>();
    // A damaged count must not make the reader reserve gigabytes.
    for (quint32 i = 0; i < count && m_ok; ++i) {
      list.append(T());
      *this >> list.last();
    }
    return *this;
  }

 private:
  static constexpr quint32 kNull = 0xffffffffu;
  bool room(quint32 size) {
    if (m_ok && size <= static_cast<quint32>(m_bytes.size() - m_at)) return true;
    m_ok = false;
    return false;
  }
  template <class T>
  T take() {
    if (!room(sizeof(T))) return T();
    const T value = qFromBigEndian<T>(m_bytes.constData() + m_at);
    m_at += static_cast<int>(sizeof(T));
    return value;
  }

  const QByteArray& m_bytes;
  int m_at = 0;
  bool m_ok = true;
};

}  // namespace kt::batch
