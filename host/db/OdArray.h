// Copy-on-write array: copies share one buffer until one of them is changed.
#pragma once

#include "db/OdError.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

/// A value array whose copies are cheap: they share their elements until one copy is
/// written to. Every index outside the array raises OdError_InvalidIndex.
template <class T>
class OdArray {
 public:
  using size_type = unsigned int;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  // Starts with no buffer at all: a null m_data counts as an empty array. Const methods allow for
  // that, and writing methods go through mutableData, which creates the buffer or splits it off
  // from other copies first.
  OdArray() = default;
  // Sets room aside only; the size stays 0, so an index is still refused until elements are added.
  explicit OdArray(size_type physicalLength) { reserve(physicalLength); }
  OdArray(std::initializer_list<T> items)
      : m_data(std::make_shared<std::vector<T>>(items)) {}

  size_type size() const { return m_data ? static_cast<size_type>(m_data->size()) : 0; }
  size_type length() const { return size(); }
  size_type logicalLength() const { return size(); }
  size_type physicalLength() const { return m_data ? m_data->capacity() : 0; }
  bool isEmpty() const { return size() == 0; }
  bool empty() const { return size() == 0; }

  const T& operator[](size_type i) const { check(i); return (*m_data)[i]; }
  // Detaches even if the caller only reads, since the returned reference could be written through.
  // The index is checked first, so a bad one costs no copy.
  T& operator[](size_type i) { check(i); detach(); return (*m_data)[i]; }
  const T& at(size_type i) const { return (*this)[i]; }
  T& at(size_type i) { return (*this)[i]; }
  const T& getAt(size_type i) const { return (*this)[i]; }
  OdArray& setAt(size_type i, const T& v) { (*this)[i] = v; return *this; }
  const T& first() const { return (*this)[0]; }
  // An empty array passes 0 to check, which throws, so back() is never called on an empty vector.
  const T& last() const { check(size() ? size() - 1 : 0); return m_data->back(); }

  size_type append(const T& v) { mutableData().push_back(v); return size() - 1; }
  void push_back(const T& v) { mutableData().push_back(v); }
  OdArray& append(const OdArray& other) {
    if (other.isEmpty()) return *this;
    // The copy keeps the old buffer alive and shared, so mutableData moves this array to a new
    // one. With [1, 2] appended to itself, the source stays [1, 2] while the result grows to [1,
    // 2, 1, 2].
    OdArray copy(other);  // other may be *this
    auto& d = mutableData();
    d.insert(d.end(), copy.begin(), copy.end());
    return *this;
  }
  OdArray& insertAt(size_type i, const T& v) {
    // i == size() is allowed and appends, unlike in check, which refuses it.
    if (i > size()) throw OdError_InvalidIndex();
    auto& d = mutableData();
    d.insert(d.begin() + i, v);
    return *this;
  }
  OdArray& removeAt(size_type i) {
    check(i);
    auto& d = mutableData();
    d.erase(d.begin() + i);
    return *this;
  }
  OdArray& removeFirst() { return removeAt(0); }
  // On an empty array this asks for index 0, so removeAt raises the index error rather than
  // letting size() - 1 wrap around.
  OdArray& removeLast() { return removeAt(size() ? size() - 1 : 0); }
  /// Removes the first element equal to v; false when there is none.
  bool remove(const T& v) {
    size_type i;
    if (!find(v, i)) return false;
    removeAt(i);
    return true;
  }
  // Detaches before clearing, so other copies keep their elements; an array without a buffer stays
  // without one.
  OdArray& clear() { if (m_data) { detach(); m_data->clear(); } return *this; }
  OdArray& setLogicalLength(size_type n) { mutableData().resize(n); return *this; }
  OdArray& resize(size_type n) { return setLogicalLength(n); }
  OdArray& resize(size_type n, const T& v) { mutableData().resize(n, v); return *this; }
  OdArray& reserve(size_type n) { mutableData().reserve(n); return *this; }
  OdArray& setPhysicalLength(size_type n) { return reserve(n); }

  bool contains(const T& v, size_type start = 0) const {
    size_type i;
    return find(v, i, start);
  }
  // On failure `index` is left untouched, so callers must test the result before using it. A start
  // at or past the end finds nothing.
  bool find(const T& v, size_type& index, size_type start = 0) const {
    for (size_type i = start; i < size(); ++i) {
      if ((*m_data)[i] == v) { index = i; return true; }
    }
    return false;
  }

  // On a non-const array even a plain loop comes here and takes a private buffer; iterate through
  // a const reference to keep sharing.
  iterator begin() { return mutableData().begin(); }
  iterator end() { return mutableData().end(); }
  const_iterator begin() const { return m_data ? m_data->cbegin() : empty_().cbegin(); }
  const_iterator end() const { return m_data ? m_data->cend() : empty_().cend(); }
  const T* getPtr() const { return m_data ? m_data->data() : nullptr; }
  T* asArrayPtr() { return mutableData().data(); }

  bool operator==(const OdArray& o) const {
    if (size() != o.size()) return false;
    return std::equal(begin(), end(), o.begin());
  }
  bool operator!=(const OdArray& o) const { return !(*this == o); }

  /// True when this array and the other share one buffer (for tests of sharing).
  bool sharesBufferWith(const OdArray& o) const { return m_data && m_data == o.m_data; }

 private:
  void check(size_type i) const { if (i >= size()) throw OdError_InvalidIndex(); }
  void detach() {
    // A count above 1 means another array holds the same buffer, so the elements are copied and
    // the others keep the old one. A sole owner writes in place.
    if (m_data && m_data.use_count() > 1) m_data = std::make_shared<std::vector<T>>(*m_data);
  }
  std::vector<T>& mutableData() {
    if (!m_data) m_data = std::make_shared<std::vector<T>>();
    else detach();
    return *m_data;
  }
  // Gives begin() and end() of an array without a buffer iterators into the same vector, so they
  // compare equal and a loop runs zero times.
  static const std::vector<T>& empty_() {
    static const std::vector<T> e;
    return e;
  }

  std::shared_ptr<std::vector<T>> m_data;
};
