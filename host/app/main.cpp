// ktcad: a small CAD host that opens DXF drawings, runs scripts and loads the standards module.
#include "app/CKtBatchDialogGuard.h"
#include "app/CKtDrawingCanvas.h"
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
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <new>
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

// KTCAD_REPORT_FIRST_VIEW=1 (for the benchmarks): once the first drawing has been drawn
// whole in its view, or, without a drawing, once the window is shown and idle, the time
// since start goes to standard error and ktcad quits, as a user would see it appear.
class FirstViewReporter : public QObject {
 public:
  FirstViewReporter(const QElapsedTimer& sinceStart, bool waitForDrawing)
      : m_clock(sinceStart), m_waitForDrawing(waitForDrawing) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (m_done || event->type() != QEvent::Paint) return false;
    auto* canvas = qobject_cast<CKtDrawingCanvas*>(watched);
    bool drawn = canvas && canvas->scene();
    // The paint runs after the filter: the report waits for the event loop's next turn.
    if (m_waitForDrawing ? drawn : watched->isWidgetType()) {
      m_done = true;
      QTimer::singleShot(0, this, [this] {
        report(m_waitForDrawing ? "first full view" : "window shown");
      });
    }
    return false;
  }

 private:
  void report(const char* what) {
    std::fprintf(stderr, "%s after %.3f s\n", what, m_clock.elapsed() / 1000.0);
    QApplication::quit();
  }
  const QElapsedTimer& m_clock;
  bool m_waitForDrawing;
  bool m_done = false;
};

int runKtcad(int argc, char** argv, const QElapsedTimer& sinceStart);

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  try {
    return runKtcad(argc, argv, sinceStart);
  } catch (const std::bad_alloc&) {
    // Commands say so and go on; out of memory anywhere else ends the program, with a word.
    std::fputs("ktcad: not enough memory\n", stderr);
    return 2;
  }
}

namespace {

int runKtcad(int argc, char** argv, const QElapsedTimer& sinceStart) {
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
  std::unique_ptr<FirstViewReporter> reporter;
  if (!batch && !qEnvironmentVariableIsEmpty("KTCAD_REPORT_FIRST_VIEW")) {
    reporter = std::make_unique<FirstViewReporter>(sinceStart,
                                                   !parser.positionalArguments().isEmpty());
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

}  // namespace
