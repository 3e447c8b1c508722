// What checking (and fixing) one drawing gave, as plain values that travel between processes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "Result.h"

namespace kt::batch {

// Each record lists its fields once, in `fields`: the worker stream, the json report and
// the json reader all walk that list. A visitor is called as
//   f(key, member)         a stored field, in every json report and the stream;
//   f(key, member, shown)  a stored field that json reports carry only when `shown` says;
//   f(key, member, shown, As::Path)  a path (or list of paths), which reports give
//                          relative to the run's root (ReportPaths);
//   f.derived(key, fn)     a value json reports show and nobody reads back (fn() gives it);
//   f.object(key, body)    a json object whose members body() visits.
// A record whose none() is true is json's null.

/// The visitors that see a json object as its members alone (the stream, the paths): they
/// show no derived value and walk an object's members as the record's own.
struct FlatFields {
  template <class Fn>
  void derived(const char*, Fn&&) {}
  template <class Body>
  void object(const char*, Body&& body) {
    body();
  }
};

/// When a json report carries a field (the worker stream carries every stored field).
enum class Shown {
  Always,
  AllCandidates,  // only with --candidates all
  Fix,            // only in the report of a fix
  NonEmpty,       // only when it is not empty
  Stream          // only between the worker and its parent
};

/// What a text field holds, for the visitors that treat paths apart.
enum class As {
  Text,
  Path,         // a file's path
  PathAndLine,  // "office.ini:12": a file's path and a line of it
  SetByRun,     // set by the run after the check: a report part leaves a gap for it
};

/// One property whose value differs from the candidate a fix takes.
struct Difference {
  QString property;
  QString current;
  QString standard;

  template <class Self, class F>
  static void fields(Self& d, F& f) {
    f("property", d.property);
    f("current", d.current);
    f("standard", d.standard);
  }
};

/// One record of a standards file offered as the replacement; none when the name is empty.
struct Candidate {
  QString name;
  QString standardsFile;

  bool none() const { return name.isEmpty(); }
  template <class Self, class F>
  static void fields(Self& c, F& f) {
    f("name", c.name);
    f("standards_file", c.standardsFile, Shown::Always, As::Path);
  }
};

/// The translation rule that chose a violation's candidate; none when no rule matched.
struct RuleChoice {
  QString rule;  // as written: "WALL* = A-WALL"
  QString at;    // where it is written: "office.ini:12"
  /// The standards record it names; none when the drawing's standards files lack it.
  Candidate candidate;

  bool none() const { return rule.isEmpty(); }
  template <class Self, class F>
  static void fields(Self& r, F& f) {
    f("rule", r.rule);
    f("at", r.at, Shown::Always, As::PathAndLine);
    f("candidate", r.candidate);
  }
};

/// Why a violation is not fixed (fix) or would not be fixed by fix (check), as a value:
/// reports write its key (json `reason_kind`) and word their notes after it; the text
/// beside it is for people. The keys of what a fix did come from the module's CKtFixResult.
enum class ReasonKind {
  None,           ///< "": fixed, or fix applies its candidate
  Ignored,        ///< "ignored": a user chose to ignore it
  RuleNamesNone,  ///< "rule-names-no-candidate": the rule's record is in no standards file
  NoCandidate,    ///< "no-candidate": the standards files offer nothing
  NoRecommended,  ///< "no-recommended-candidate": candidates, no recommended one, no rule
  Refused,        ///< "refused": the fix could not be carried out; nothing changed
  NotApplied,     ///< "not-applied": the fix did not change the drawing
  OldRecordKept,  ///< "old-record-kept": merged, but objects still use the old record
  StillDiffers,   ///< "still-differs": the record still differs from the standards
  StillFound,     ///< "still-found": the check after fixing still finds it
  FoundAfterFix,  ///< "found-after-fix": the check after fixing found it, the first did not
};
/// The kind's key, the same in every language and release.
QString reasonKey(ReasonKind kind);
/// The kind of a key; None for "" and for a key this release does not know.
ReasonKind reasonKindOf(const QString& key);

struct Violation {
  QString category;     // the plug-in's name as shown: "Layers"
  QString categoryKey;  // its stable key: "layers" (empty in reports before it)
  QString objectType;  // "Layer"
  QString name;
  QString handle;
  /// The line of the drawing's file the record starts on; 0 when not known (a record that
  /// is not as read, or a report that does not give lines).
  int line = 0;
  QString problem;  // "name", "properties" (or "other" for a message of neither kind)
  QString message;
  bool ignored = false;
  QString ignoredBy;
  /// How many candidates the plug-in offers.
  int candidateCount = 0;
  /// Every candidate, in the plug-in's order: only with --candidates all.
  QVector<Candidate> candidates;
  /// The index of `recommended` in `candidates` (-1: none, or no list).
  int recommendedIndex = -1;
  /// The plug-in's recommended candidate.
  Candidate recommended;
  RuleChoice rule;
  /// The properties that differ from chosen().
  QVector<Difference> differences;
  /// What the fix applied (chosen() then); none when it applied nothing.
  Candidate applied;
  bool fixed = false;
  /// Why it is not fixed (fix) or would not be fixed by fix (check): whyNotApplied(), or
  /// what the check says of a fix that did not take ("2 objects still use the old
  /// record."); empty when it is (or would be) fixed.
  QString reason;
  /// What `reason` says, as a value.
  ReasonKind reasonKind = ReasonKind::None;
  /// True for a violation the check of the fixed drawing found that the first pass did not.
  bool appearedAfterFix = false;

  /// The candidate a fix applies: the rule's, else the recommended one.
  const Candidate& chosen() const { return rule.none() ? recommended : rule.candidate; }
  /// Why fix applies nothing to it (it is ignored, has no candidate, no recommended one and
  /// no rule, or its rule names none); None when fix applies chosen().
  ReasonKind notAppliedKind() const;
  /// The text of notAppliedKind(); empty when fix applies chosen().
  QString whyNotApplied() const { return textOf(notAppliedKind()); }
  /// The batch checker's own words for `kind` ("no candidate", "found after fixing"); what
  /// a fix did is worded by the module where it says ("2 objects still use the old
  /// record."), these are for where it does not. Empty for None.
  QString textOf(ReasonKind kind) const;
  /// Sets why it is not fixed; `text` empty takes textOf(kind).
  void setReason(ReasonKind kind, const QString& text = QString()) {
    reasonKind = kind;
    reason = text.isEmpty() ? textOf(kind) : text;
  }

  template <class Self, class F>
  static void fields(Self& v, F& f) {
    f("category", v.category);
    f("category_key", v.categoryKey);
    f("object_type", v.objectType);
    f("name", v.name);
    f("handle", v.handle);
    f("line", v.line);
    f("problem", v.problem);
    f("message", v.message);
    f("ignored", v.ignored);
    f("ignored_by", v.ignoredBy);
    f("candidate_count", v.candidateCount);
    f("candidates", v.candidates, Shown::AllCandidates);
    f("recommended", v.recommendedIndex, Shown::AllCandidates);
    f("recommended_candidate", v.recommended);
    f("rule", v.rule);
    f("differences", v.differences);
    f("applied", v.applied, Shown::Fix);
    f("fixed", v.fixed);
    f("reason", v.reason);
    f("reason_kind", v.reasonKind);
    f("found_after_fix", v.appearedAfterFix, Shown::Fix);
  }
};

/// What one category's violations of a drawing count in reports.
struct CategoryTally {
  QString category;
  int violations = 0, fixed = 0, ignored = 0, left = 0;

  template <class Self, class F>
  static void fields(Self& c, F& f) {
    f("category", c.category);
    f("violations", c.violations);
    f("fixed", c.fixed);
    f("ignored", c.ignored);
    f("left", c.left);
  }
};

/// A kind of violation that reports list as a rule (SARIF): a category's problem, as its
/// first violation not fixed names them.
struct RuleTally {
  QString id;  // "layers/name"
  QString category;
  QString problem;

  template <class Self, class F>
  static void fields(Self& r, F& f) {
    f("id", r.id);
    f("category", r.category);
    f("problem", r.problem);
  }
};

/// What the reports of a run count of a drawing's violations (tallyOf), in the order of the
/// pass; none when it was not counted.
struct Tally {
  bool given = false;
  QVector<CategoryTally> categories;
  /// The rules of the violations not fixed, in the order they first occur.
  QVector<RuleTally> rules;

  bool none() const { return !given; }
  /// Every category's counts added up.
  CategoryTally total() const;
  template <class Self, class F>
  static void fields(Self& t, F& f) {
    f("given", t.given);
    f("categories", t.categories);
    f("rules", t.rules);
  }
};

/// A place in a report part where a value of the run goes: a value that differs between
/// runs that check the drawing alike.
struct Gap {
  enum Kind {
    Place,      // the drawing's number among the report's drawings
    Field,      // the arg-th field of the drawing marked As::SetByRun, as json
    RuleIndex,  // the index among the report's rules of the drawing's arg-th rule
  };
  int at = 0;  // a byte offset into the part's text
  int kind = Place;
  int arg = 0;

  template <class Self, class F>
  static void fields(Self& g, F& f) {
    f("at", g.at);
    f("kind", g.kind);
    f("arg", g.arg);
  }
};

/// One drawing's share of a report in one format, rendered once (where the drawing was
/// checked, or by the run that the cache kept it from) and joined with the others' by the
/// report of the run.
struct ReportPart {
  int format = -1;  // a Format
  QByteArray text;
  QVector<Gap> gaps;  // in the order of `at`

  template <class Self, class F>
  static void fields(Self& p, F& f) {
    f("format", p.format);
    f("text", p.text);
    f("gaps", p.gaps);
  }
};

/// A fault of a standards file that still reads (two records whose names differ only in
/// letter case): a fault of the file, told once per run whatever drawings found it.
struct StandardsFault {
  QString file;      // the standards file, as the drawing's `standards` name it
  QString category;  // the key of the check that found it: "layers"
  QStringList names;  // the namesakes, the one the check compares with first
  QString message;   // the module's words, naming the file

  /// True when both say the same of the same file.
  bool sameAs(const StandardsFault& other) const;
  template <class Self, class F>
  static void fields(Self& s, F& f) {
    f("file", s.file, Shown::Always, As::Path);
    f("category", s.category);
    f("names", s.names);
    f("message", s.message);
  }
};

struct DrawingResult {
  QString drawing;        // as given on the command line
  QStringList standards;  // the standards files the pass used, for the report
  /// Why the drawing could not be checked or fixed; non-empty means exit status 2.
  QStringList errors;
  /// The translation rules (where they are written) whose standards record one of the
  /// drawing's standards files has: a rule that no drawing of the run finds is a fault of
  /// the check file.
  QStringList rulesFound;
  /// The check file found beside the drawing's standards files whose rules the pass
  /// applied (runs without --config, as ktcad finds it); empty when none was.
  QString checkFile;
  /// What the check depended on beyond the drawing, for the cache: the drawing's
  /// associations as stored and where each was found (absolute; both empty with
  /// --standards), and the standards files of the pass as the module had them.
  QStringList associations, associationsFound, passStandards;
  /// Lines the host's message log received while the drawing was worked on.
  QStringList log;
  /// The faults of the standards files the drawing was checked with, whichever drawing of
  /// the process found them first: the run tells each once (standardsFaultsOf).
  QVector<StandardsFault> standardsFaults;
  QVector<Violation> violations;
  /// Names a naming rule allows that would otherwise be name violations.
  int allowed = 0;
  /// Violations left out because the baseline lists them (set by the parent).
  int baselined = 0;
  /// True when a folder or a pattern brought the drawing in (set by the parent).
  bool broughtIn = false;
  QString output;      // fix: where the fixed drawing goes, for the report
  QString tempOutput;  // fix: the finished file waiting to be renamed over `output`
  QString saveTarget;  // fix: the file `tempOutput` replaces (`output`, links followed)
  /// fix in place: the drawing as it was read (kt::save::FileIdentity::text()); it must be
  /// so still when `tempOutput` replaces it.
  QString readIdentity;
  /// The reports' parts of this drawing, one per format, rendered for the violations as
  /// they are: dropped when they change (the baseline takes some out).
  QVector<ReportPart> parts;
  /// Set when the violations were not read back (the cache gave the drawing's reports in
  /// `parts`): what reports count of them. `violations` is empty then.
  Tally unread;
  /// True when the cache gave the result (the drawing was not checked).
  bool fromCache = false;
  /// What the cache's index of the run keeps of the drawing (ResultCache); empty: nothing.
  QByteArray cacheRecord;

  int count() const;
  int fixedCount() const;
  int ignoredCount() const;
  /// Violations that are neither fixed nor ignored.
  int leftCount() const;
  /// "error" when it could not be checked, "violations" when some are left, else "passed".
  QString status() const;

  template <class Self, class F>
  static void fields(Self& r, F& f) {
    f("drawing", r.drawing, Shown::Always, As::Path);
    f.derived("status", [&r] { return r.status(); });
    f("brought_in", r.broughtIn, Shown::Always, As::SetByRun);
    f("standards", r.standards, Shown::Always, As::Path);
    f("output", r.output, Shown::Fix, As::Path);
    f("errors", r.errors, Shown::NonEmpty);
    f("violations", r.violations);
    f.object("summary", [&] {
      f.derived("violations", [&r] { return r.count(); });
      f.derived("fixed", [&r] { return r.fixedCount(); });
      f.derived("ignored", [&r] { return r.ignoredCount(); });
      f.derived("left", [&r] { return r.leftCount(); });
      f("allowed", r.allowed);
      f("in_baseline", r.baselined);
    });
    f("rules_found", r.rulesFound, Shown::Stream);
    f("check_file", r.checkFile, Shown::Stream);
    f("associations", r.associations, Shown::Stream);
    f("associations_found", r.associationsFound, Shown::Stream);
    f("pass_standards", r.passStandards, Shown::Stream);
    f("log", r.log, Shown::Stream);
    f("standards_faults", r.standardsFaults, Shown::Stream);
    f("temp_output", r.tempOutput, Shown::Stream);
    f("save_target", r.saveTarget, Shown::Stream);
    f("read_identity", r.readIdentity, Shown::Stream);
    f("parts", r.parts, Shown::Stream);
    f("unread", r.unread, Shown::Stream);
    f("from_cache", r.fromCache, Shown::Stream);
    f("cache_record", r.cacheRecord, Shown::Stream);
  }
};

/// Which part of a sharded run a report is: none for a run that was not cut.
struct ShardInfo {
  int part = 0;
  int parts = 0;
  /// Every drawing of the whole run, in the order the parts are cut from.
  QStringList inputs;

  bool none() const { return parts == 0; }
  template <class Self, class F>
  static void fields(Self& s, F& f) {
    f("part", s.part);
    f("parts", s.parts);
    f("inputs", s.inputs, Shown::Always, As::Path);
  }
};

/// The distinct faults of the standards files of `results`, in the order they first occur.
QVector<StandardsFault> standardsFaultsOf(const QVector<DrawingResult>& results);

/// Drops the drawings that a folder or a pattern brought in and that are standards files
/// of another drawing of the results (and the temporary file fix wrote for one): one run
/// checks no standards file of its own as a drawing, and neither does a merge of its parts.
void dropStandardsFiles(QVector<DrawingResult>& results);

/// The bytes a worker process hands its parent (Qt's data stream: cheap to write and read).
QByteArray serialize(const DrawingResult& result);
/// Fails when the bytes are not a whole result.
Result<DrawingResult> deserialize(const QByteArray& bytes);

}  // namespace kt::batch
