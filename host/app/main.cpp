// ktcad: a small CAD host that opens DXF drawings, runs scripts and loads the standards module.
#include "app/CKtBatchDialogGuard.h"
#include "app/CKtHostCommand.h"
#include "app/CKtMainWindow.h"
#include "kernel/CKtModuleLoader.h"
#include "app/CKtScreenshots.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtTranslations.h"
#include "kt_version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

QtMessageHandler g_qtMessages = nullptr;

// Qt's platform layer warns of things a user can do nothing about: that the offscreen
// platform of script runs has no window manager to pass size hints to, and that a root
// session has no runtime folder. The rest is passed on.
void dropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg &&
      (text.startsWith(QLatin1String("This plugin does not support")) ||
       text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))) {
    return;
  }
  if (g_qtMessages) g_qtMessages(type, context, text);
}

// A script run, and printing the version or the help, need no display: without one, Qt's
// own offscreen platform is used.
void chooseHeadlessPlatform(int argc, char** argv) {
  bool batch = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    batch = batch || !std::strcmp(a, "--script") || !std::strncmp(a, "--script=", 9) ||
            !std::strcmp(a, "--version") || !std::strcmp(a, "-v") || !std::strcmp(a, "--help") ||
            !std::strcmp(a, "-h") || !std::strcmp(a, "--help-all");
  }
  if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_qtMessages = qInstallMessageHandler(&dropPlatformNoise);
  chooseHeadlessPlatform(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ktcad"));
  QApplication::setOrganizationName(QStringLiteral("KtStandards"));
  QApplication::setApplicationDisplayName(QStringLiteral("KtCAD"));
  QApplication::setApplicationVersion(QStringLiteral(KT_VERSION));
  // Before the first text is made: the help of the command line is translated too.
  CKtTranslations translations;
  translations.installForUser();

  QCommandLineParser parser;
  parser.setApplicationDescription(QCoreApplication::translate(
      "main", "Opens DXF drawings, runs a command script and loads the standards module."));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption scriptOption(
      QStringLiteral("script"), QCoreApplication::translate("main", "Runs the script, then exits."),
      QStringLiteral("file"));
  QCommandLineOption moduleOption(QStringLiteral("module"),
                                  QCoreApplication::translate("main", "Loads this module library."),
                                  QStringLiteral("library"));
  QCommandLineOption noModuleOption(QStringLiteral("no-module"),
                                    QCoreApplication::translate("main", "Loads no module."));
  QCommandLineOption shotsOption(
      QStringLiteral("screenshots"),
      QCoreApplication::translate("main",
                                  "Saves pictures of the window into the folder, then exits."),
      QStringLiteral("folder"));
  parser.addOptions({scriptOption, moduleOption, noModuleOption, shotsOption});
  parser.addPositionalArgument(QStringLiteral("drawing"),
                               QCoreApplication::translate("main", "Drawings to open."),
                               QStringLiteral("[drawing...]"));
  parser.process(app);
  bool batch = parser.isSet(scriptOption) || parser.isSet(shotsOption);

  ktRegisterAppCommands();
  auto window = std::make_unique<CKtMainWindow>();
  window->setEchoToStandardError(batch);
  window->setAskBeforeClosing(!batch);
  window->setRememberGeometry(!batch);

  CKtModuleLoader loader;
  if (!parser.isSet(noModuleOption)) {
    loader.load(parser.isSet(moduleOption) ? parser.value(moduleOption)
                                           : CKtModuleLoader::defaultPath());
  }
  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  bool opened = true;
  for (const QString& drawing : parser.positionalArguments()) {
    opened = processor->run(CKtString("_OPEN"), {drawing}) == kKtCmdNormal && opened;
  }
  if (!batch) window->show();

  int status = 0;
  if (batch) {
    QTimer::singleShot(0, [&] {
      bool ok = opened;
      if (ok && parser.isSet(scriptOption)) {
        CKtBatchDialogGuard guard;
        ok = processor->run(CKtString("_LOADSCRIPT"), {parser.value(scriptOption)}) == kKtCmdNormal;
        // What the script's end queued (the module's live check) runs as it would after a
        // script in the application, its dialogs answered by the guard.
        if (ok) processor->runPending();
      }
      if (ok && parser.isSet(shotsOption))
        ok = ktTakeScreenshots(window.get(), parser.value(shotsOption));
      // Anything queued after that would run after the run; a batch run ends here.
      processor->clearPending();
      status = ok ? 0 : 1;
      QApplication::quit();
    });
    app.exec();
  } else {
    status = app.exec();
  }

  processor->clearPending();
  GetKtSystemServices()->documentManager()->closeAllDocuments();
  loader.unload();
  window.reset();
  ktUnregisterAppCommands();
  return status;
}
