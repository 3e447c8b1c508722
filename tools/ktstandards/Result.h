// What a step of ktstandards that can fail gives: its value, or every reason it failed.
#pragma once

#include <QString>
#include <QStringList>
#include <cassert>
#include <optional>
#include <utility>

namespace kt::batch {

/// Why a step failed: one line per reason, each naming its file (and line, where there is
/// one), ready for standard error or a row of the report.
struct Failure {
  QStringList reasons;
  Failure(QString reason) : reasons{std::move(reason)} {}
  Failure(QStringList all) : reasons(std::move(all)) {}
};

/// A value, or the reasons there is none. A failure always has at least one reason.
template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}
  Result(Failure failure) : m_errors(std::move(failure.reasons)) {
    assert(!m_errors.isEmpty() && "a failure says why");
  }

  bool ok() const { return m_value.has_value(); }
  explicit operator bool() const { return ok(); }
  const QStringList& errors() const& { return m_errors; }
  // A temporary's reasons are moved out: `for (e : step().errors())` must not dangle.
  QStringList errors() && { return std::move(m_errors); }

  T& value() {
    assert(ok() && "the value of a failed step");
    return *m_value;
  }
  const T& value() const {
    assert(ok() && "the value of a failed step");
    return *m_value;
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }

 private:
  std::optional<T> m_value;
  QStringList m_errors;
};

/// A step that gives nothing but success or its reasons.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : m_errors(std::move(failure.reasons)) {
    assert(!m_errors.isEmpty() && "a failure says why");
  }

  bool ok() const { return m_errors.isEmpty(); }
  explicit operator bool() const { return ok(); }
  const QStringList& errors() const& { return m_errors; }
  // A temporary's reasons are moved out: `for (e : step().errors())` must not dangle.
  QStringList errors() && { return std::move(m_errors); }

 private:
  QStringList m_errors;
};

/// Collects the reasons of several steps that are all tried (so that every fault is told,
/// not only the first): `Result<> r = all.result();`.
class Faults {
 public:
  /// Adds the reasons of a failed step; true when it succeeded.
  template <class T>
  bool take(const Result<T>& r) {
    m_errors += r.errors();
    return r.ok();
  }
  void add(const QString& reason) { m_errors << reason; }
  bool any() const { return !m_errors.isEmpty(); }
  Result<> result() const { return any() ? Result<>(Failure(m_errors)) : Result<>(); }

 private:
  QStringList m_errors;
};

}  // namespace kt::batch
