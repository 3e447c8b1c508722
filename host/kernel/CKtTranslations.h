// The translations of the programs' texts into the user's language.
#pragma once

#include "kernel/KernelExport.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

/// Installs translators for one language into the running application and removes them
/// again when it goes. Texts whose translation is missing stay in English; nothing else
/// changes (kinds and ids never come from texts, so results are the same in any language).
class KT_KERNEL_EXPORT CKtTranslations {
 public:
  CKtTranslations();
  ~CKtTranslations();
  CKtTranslations(const CKtTranslations&) = delete;
  CKtTranslations& operator=(const CKtTranslations&) = delete;

  /// The language the user asks for: KTCAD_LANG when set ("de", "de_DE"), else the system
  /// locale's (LC_ALL, LC_MESSAGES, LANG). "C", "POSIX" and English mean none: "".
  static QString userLanguage();
  /// Loads English's plural forms ("1 object", "2 objects"), then every translation file of
  /// `language` ("de_DE" falls back to "de") from the installation's translations folders,
  /// and Qt's own for its standard buttons; "" and English load the plural forms only.
  /// Needs an application object. Returns the number of the language's files loaded (the
  /// plural forms not counted): 0 for "" or English, or when none is installed for it.
  int install(const QString& language);
  /// Loads the translations of userLanguage().
  int installForUser() { return install(userLanguage()); }
  /// The files install(language) loads, in its order, found without an application
  /// object: what words the programs' texts take besides the programs themselves (a cache
  /// of results made of those texts depends on them).
  static QStringList filesOf(const QString& language);

 private:
  std::vector<std::unique_ptr<QTranslator>> m_translators;
};
