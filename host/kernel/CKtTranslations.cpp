// Finding and installing the translation files of a language.
#include "kernel/CKtTranslations.h"

#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool isEnglish(const QString& language) {
  return language.isEmpty() || language == QLatin1String("en") ||
         language.startsWith(QLatin1String("en_"));
}

// The files of the first of `codes` that has some, in every translations folder.
QStringList filesOfCodes(const QStringList& codes) {
  QStringList out;
  const QString translations = QStringLiteral("translations");
  for (const QString& folder : GetKtSystemServices()->packageFolders(translations)) {
    QDir dir(folder);
    for (const QString& code : codes) {
      const QStringList files =
          dir.entryList({QStringLiteral("*_%1.qm").arg(code)}, QDir::Files);
      for (const QString& f : files) out << dir.filePath(f);
      if (!files.isEmpty()) break;
    }
  }
  return out;
}

// English's own plural forms.
QStringList pluralFiles() { return filesOfCodes({QStringLiteral("en")}); }

// The language's files ("de_DE" falls back to "de"), then Qt's own for its standard buttons.
QStringList languageFiles(const QString& language) {
  QStringList codes{language};
  QString base = language.section(QLatin1Char('_'), 0, 0);
  if (base != language) codes << base;
  QStringList out = filesOfCodes(codes);
  // Qt's own texts (the standard buttons' "Cancel", "Close") when Qt's translations are
  // installed; without them those few stay in English.
  QDir qt(QLibraryInfo::location(QLibraryInfo::TranslationsPath));
  for (const QString& code : codes) {
    QString file = qt.filePath(QStringLiteral("qtbase_%1.qm").arg(code));
    if (QFileInfo::exists(file)) {
      out << file;
      break;
    }
  }
  return out;
}

}  // namespace

CKtTranslations::CKtTranslations() = default;

CKtTranslations::~CKtTranslations() {
  if (!QCoreApplication::instance()) return;
  for (const auto& t : m_translators) QCoreApplication::removeTranslator(t.get());
}

QString CKtTranslations::userLanguage() {
  QString language = qEnvironmentVariable("KTCAD_LANG");
  // The order in which the C library chooses the language of messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (!language.isEmpty()) break;
    language = qEnvironmentVariable(name);
  }
  // "de_DE.UTF-8" and "de_DE@euro" name the same language as "de_DE".
  language = language.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX") ||
      language == QLatin1String("en") || language.startsWith(QLatin1String("en_")))
    return QString();
  return language;
}

QStringList CKtTranslations::filesOf(const QString& language) {
  QStringList files = pluralFiles();
  if (!isEnglish(language)) files += languageFiles(language);
  return files;
}

int CKtTranslations::install(const QString& language) {
  if (!QCoreApplication::instance()) return 0;
  int loaded = 0;
  auto add = [&](const QString& file) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get()))
      return;
    m_translators.push_back(std::move(translator));
    ++loaded;
  };
  // English's own plural forms come first: Qt asks the translator installed last first, so
  // the language's text wins and English is what a text it lacks falls back to.
  for (const QString& f : pluralFiles()) add(f);
  const int plurals = loaded;
  if (isEnglish(language)) return 0;
  for (const QString& f : languageFiles(language)) add(f);
  return loaded - plurals;
}
